#include "net/jpeg_codec.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE first
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <array>
#include <csetjmp>
#include <memory>
#include <new>
#include <type_traits>

#include "net/constants.h"

namespace tavro::net {
namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return.
struct DecodeJob {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf failed{};
};

void jump_out(j_common_ptr info) {
  auto* job = reinterpret_cast<DecodeJob*>(info->client_data);
  std::longjmp(job->failed, 1);
}

// libjpeg calls this before each step of input, so a scan over the limit stops the decode
// before any of its data is read: every scan of a progressive picture is a pass over it.
void limit_scans(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxDecodedScans) jump_out(info);
}

void stay_quiet(j_common_ptr) {}

// Each step keeps its own jump target and changes only the job after setting it.
bool read_header(DecodeJob& job, crypto::ByteView jpeg) {
  if (setjmp(job.failed) != 0) return false;
  jpeg_create_decompress(&job.info);  // clears every field but err and client_data
  job.info.progress = &job.progress;
  jpeg_mem_src(&job.info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  return jpeg_read_header(&job.info, TRUE) == JPEG_HEADER_OK;
}

// Rows handed to or asked of libjpeg a call: two of its 4:2:0 row groups.
constexpr std::size_t kRowsPerCall = 32;

bool read_pixels(DecodeJob& job, std::size_t work_memory, std::uint8_t* rgba) {
  if (setjmp(job.failed) != 0) return false;
  job.info.mem->max_memory_to_use = static_cast<long>(work_memory);
  job.info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&job.info);
  if (job.info.output_components != 4 || job.info.output_width != job.info.image_width ||
      job.info.output_height != job.info.image_height) {
    return false;
  }
  std::size_t row_bytes = static_cast<std::size_t>(job.info.output_width) * 4;
  // Several rows a call, so libjpeg upsamples straight into the picture, not into a row of
  // its own that it then copies.
  while (job.info.output_scanline < job.info.output_height) {
    std::array<JSAMPROW, kRowsPerCall> rows;
    std::size_t count = std::min<std::size_t>(kRowsPerCall, job.info.output_height - job.info.output_scanline);
    for (std::size_t i = 0; i < count; ++i) rows[i] = rgba + (job.info.output_scanline + i) * row_bytes;
    jpeg_read_scanlines(&job.info, rows.data(), static_cast<JDIMENSION>(count));
  }
  jpeg_finish_decompress(&job.info);
  return true;
}

// The output grows by doubling from here and keeps its size for the next picture.
constexpr std::size_t kFirstOutputBytes = 256 * 1024;
// Planes go to libjpeg a band of 16 luma rows (8 chroma rows) a call, as it takes them.
constexpr std::size_t kRowsPerBand = 16;

}  // namespace

// Each libjpeg call runs in a function of its own that sets the jump target first.
struct JpegRowEncoder::Job {
  enum class State { Idle, Encoding, Failed };

  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::jmp_buf failed{};
  State state = State::Idle;
  std::size_t width = 0;
  std::size_t height = 0;
  crypto::Bytes output;
  std::size_t output_size = 0;
  bool raw = false;  // the picture comes as planes

  Job() {
    info.err = jpeg_std_error(&errors);
    errors.error_exit = jump_out;
    errors.output_message = stay_quiet;
    info.client_data = this;
    // Creating only allocates, which the error manager reports too.
    if (setjmp(failed) == 0) {
      jpeg_create_compress(&info);
      info.dest = &destination;
    }
    destination.init_destination = [](j_compress_ptr info) { of(info).output_from(0); };
    destination.empty_output_buffer = [](j_compress_ptr info) -> boolean {
      Job& job = of(info);
      // libjpeg's buffer is full: keep it all and go on after it.
      std::size_t full = job.output.size();
      if (!job.grow_output(full * 2)) jump_out(reinterpret_cast<j_common_ptr>(info));
      job.output_from(full);
      return TRUE;
    };
    destination.term_destination = [](j_compress_ptr info) {
      Job& job = of(info);
      job.output_size = job.output.size() - job.destination.free_in_buffer;
    };
  }
  ~Job() { jpeg_destroy_compress(&info); }

  static Job& of(j_compress_ptr info) { return *static_cast<Job*>(info->client_data); }
  static void jump_out(j_common_ptr info) { std::longjmp(static_cast<Job*>(info->client_data)->failed, 1); }

  bool grow_output(std::size_t size) {
    try {
      output.resize(size);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void output_from(std::size_t offset) {
    destination.next_output_byte = output.data() + offset;
    destination.free_in_buffer = output.size() - offset;
  }

  // The same parameters as TurboJPEG's compress of RGB pixels into 4:2:0 (so the same bytes);
  // `raw`: the planes come ready, converted and downsampled as libjpeg would.
  bool begin(int quality, bool raw) {
    if (setjmp(failed) != 0) return false;
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // TurboJPEG's choice: the fast transform loses nothing visible below quality 96.
    info.dct_method = quality >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
    jpeg_set_colorspace(&info, JCS_YCbCr);
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int chroma = 1; chroma <= 2; ++chroma) {
      info.comp_info[chroma].h_samp_factor = 1;
      info.comp_info[chroma].v_samp_factor = 1;
    }
    info.raw_data_in = raw ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    return true;
  }

  bool write(const std::uint8_t* rgb, std::size_t rows) {
    if (setjmp(failed) != 0) return false;
    std::size_t row_bytes = width * 3;
    while (info.next_scanline < rows) {
      std::array<JSAMPROW, kRowsPerCall> pointers;
      std::size_t count = std::min(kRowsPerCall, rows - info.next_scanline);
      for (std::size_t i = 0; i < count; ++i) {
        pointers[i] = const_cast<JSAMPROW>(rgb + (info.next_scanline + i) * row_bytes);
      }
      jpeg_write_scanlines(&info, pointers.data(), static_cast<JDIMENSION>(count));
    }
    return true;
  }

  // Whole 16-row bands of the planes within their first `rows` rows.
  bool write_planes(const platform::YccFrame& frame, std::size_t rows) {
    if (setjmp(failed) != 0) return false;
    std::size_t luma_stride = frame.luma_stride(), chroma_stride = frame.chroma_stride();
    while (info.next_scanline < height && info.next_scanline + kRowsPerBand <= rows) {
      std::size_t top = info.next_scanline;
      std::array<JSAMPROW, kRowsPerBand> luma;
      std::array<JSAMPROW, kRowsPerBand / 2> blue, red;
      for (std::size_t i = 0; i < kRowsPerBand; ++i) {
        luma[i] = const_cast<JSAMPROW>(&frame.luma[(top + i) * luma_stride]);
      }
      for (std::size_t i = 0; i < kRowsPerBand / 2; ++i) {
        blue[i] = const_cast<JSAMPROW>(&frame.blue_diff[(top / 2 + i) * chroma_stride]);
        red[i] = const_cast<JSAMPROW>(&frame.red_diff[(top / 2 + i) * chroma_stride]);
      }
      std::array<JSAMPARRAY, 3> planes = {luma.data(), blue.data(), red.data()};
      jpeg_write_raw_data(&info, planes.data(), static_cast<JDIMENSION>(kRowsPerBand));
    }
    return true;
  }

  bool end() {
    if (setjmp(failed) != 0) return false;
    jpeg_finish_compress(&info);
    return true;
  }

  bool fits(const platform::RgbFrame& frame) const {
    return !raw && frame.width == width && frame.height == height && frame.rgb.size() == width * height * 3;
  }
  bool fits(const platform::YccFrame& frame) const {
    return raw && frame.width == width && frame.height == height &&
           frame.luma.size() == frame.luma_stride() * frame.padded_rows() &&
           frame.blue_diff.size() == frame.chroma_stride() * frame.padded_rows() / 2 &&
           frame.red_diff.size() == frame.blue_diff.size();
  }
  bool write(const platform::RgbFrame& frame, std::size_t rows) { return write(frame.rgb.data(), rows); }
  bool write(const platform::YccFrame& frame, std::size_t rows) { return write_planes(frame, rows); }
  // The rows a picture of its kind needs before it ends: the planes' padding too.
  static std::size_t all_rows(const platform::RgbFrame& frame) { return frame.height; }
  static std::size_t all_rows(const platform::YccFrame& frame) { return frame.padded_rows(); }

  // After a failure too: libjpeg goes back to taking a new picture.
  void drop() {
    jpeg_abort_compress(&info);
    state = State::Idle;
  }
};

JpegRowEncoder::JpegRowEncoder() : job_(std::make_unique<Job>()) {}

JpegRowEncoder::~JpegRowEncoder() = default;

namespace {

bool size_refused(std::size_t width, std::size_t height) {
  return width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION;
}
bool holds_rows(const platform::RgbFrame& frame) { return frame.rgb.size() == frame.width * frame.height * 3; }
bool holds_rows(const platform::YccFrame& frame) {
  return frame.luma.size() == frame.luma_stride() * frame.padded_rows();
}

}  // namespace

template <class Picture>
void JpegRowEncoder::start_picture(const Picture& frame, int quality) {
  abort();
  Job& job = *job_;
  job.state = Job::State::Failed;
  if (job.info.dest == nullptr || size_refused(frame.width, frame.height) || !holds_rows(frame)) return;
  job.width = frame.width;
  job.height = frame.height;
  job.raw = std::is_same_v<Picture, platform::YccFrame>;
  if (job.output.empty() && !job.grow_output(kFirstOutputBytes)) return;
  if (job.begin(quality, job.raw)) job.state = Job::State::Encoding;
}

template <class Picture>
void JpegRowEncoder::add_picture_rows(const Picture& frame, std::size_t rows) {
  Job& job = *job_;
  if (job.state != Job::State::Encoding) return;
  if (!job.fits(frame) || !job.write(frame, std::min(rows, Job::all_rows(frame)))) job.state = Job::State::Failed;
}

template <class Picture>
std::optional<crypto::ByteView> JpegRowEncoder::finish_picture(const Picture& frame) {
  add_picture_rows(frame, Job::all_rows(frame));
  Job& job = *job_;
  bool done = job.state == Job::State::Encoding && job.end();
  job.drop();
  if (!done) return std::nullopt;
  return crypto::ByteView(job.output.data(), job.output_size);
}

void JpegRowEncoder::start(const platform::RgbFrame& frame, int quality) { start_picture(frame, quality); }
void JpegRowEncoder::start(const platform::YccFrame& frame, int quality) { start_picture(frame, quality); }
void JpegRowEncoder::add_rows(const platform::RgbFrame& frame, std::size_t rows) { add_picture_rows(frame, rows); }
void JpegRowEncoder::add_rows(const platform::YccFrame& frame, std::size_t rows) { add_picture_rows(frame, rows); }
std::optional<crypto::ByteView> JpegRowEncoder::finish(const platform::RgbFrame& frame) {
  return finish_picture(frame);
}
std::optional<crypto::ByteView> JpegRowEncoder::finish(const platform::YccFrame& frame) {
  return finish_picture(frame);
}

void JpegRowEncoder::abort() {
  if (!idle()) job_->drop();
}

bool JpegRowEncoder::idle() const { return job_->state == Job::State::Idle; }

namespace {

template <class Picture>
std::optional<crypto::Bytes> encode_whole(const Picture& frame, int quality) {
  // One encoder a thread, so its output buffer is reused.
  thread_local JpegRowEncoder encoder;
  encoder.start(frame, quality);
  std::optional<crypto::ByteView> jpeg = encoder.finish(frame);
  if (!jpeg) return std::nullopt;
  return crypto::Bytes(jpeg->begin(), jpeg->end());
}

}  // namespace

std::optional<crypto::Bytes> encode_jpeg(const platform::RgbFrame& frame, int quality) {
  return encode_whole(frame, quality);
}

std::optional<crypto::Bytes> encode_jpeg(const platform::YccFrame& frame, int quality) {
  return encode_whole(frame, quality);
}

std::optional<RemoteFrame> decode_jpeg_rgba(crypto::ByteView jpeg, std::vector<std::uint8_t> reuse) {
  if (jpeg.empty()) return std::nullopt;
  auto job = std::make_unique<DecodeJob>();
  job->info.err = jpeg_std_error(&job->errors);
  job->errors.error_exit = jump_out;
  job->errors.output_message = stay_quiet;
  job->info.client_data = job.get();
  job->progress.progress_monitor = limit_scans;
  std::optional<RemoteFrame> frame;
  if (read_header(*job, jpeg)) {
    std::size_t width = job->info.image_width;
    std::size_t height = job->info.image_height;
    std::size_t rgba_bytes = width * height * 4;
    if (width >= 1 && height >= 1 && width <= kMaxDecodedSidePixels && height <= kMaxDecodedSidePixels &&
        rgba_bytes < kMaxDecodeMemoryBytes) {
      reuse.resize(rgba_bytes);
      RemoteFrame decoded{.rgba = std::move(reuse), .width = width, .height = height};
      // The picture itself counts against the limit; libjpeg's work memory gets the rest.
      if (read_pixels(*job, kMaxDecodeMemoryBytes - rgba_bytes, decoded.rgba.data())) frame = std::move(decoded);
    }
  }
  // Safe after a failed create too: it frees only what was made.
  jpeg_destroy_decompress(&job->info);
  return frame;
}

}  // namespace tavro::net
