#include "net/jpeg_codec.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE first
#include <jpeglib.h>
// clang-format on
#include <turbojpeg.h>

#include <csetjmp>
#include <memory>

#include "net/constants.h"

namespace tavro::net {
namespace {

struct CompressorDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// One compressor a thread: the screen sender encodes every cycle.
void* thread_compressor() {
  thread_local std::unique_ptr<void, CompressorDeleter> handle(tjInitCompress());
  return handle.get();
}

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
  while (job.info.output_scanline < job.info.output_height) {
    JSAMPROW row = rgba + job.info.output_scanline * row_bytes;
    jpeg_read_scanlines(&job.info, &row, 1);
  }
  jpeg_finish_decompress(&job.info);
  return true;
}

}  // namespace

std::optional<crypto::Bytes> encode_jpeg(const platform::RgbFrame& frame, int quality) {
  void* compressor = thread_compressor();
  if (compressor == nullptr || frame.width == 0 || frame.height == 0 ||
      frame.rgb.size() != frame.width * frame.height * 3) {
    return std::nullopt;
  }
  auto width = static_cast<int>(frame.width);
  auto height = static_cast<int>(frame.height);
  // The worst-case output buffer is kept per thread, so a cycle allocates only its result.
  thread_local std::unique_ptr<unsigned char, decltype(&tjFree)> buffer(nullptr, tjFree);
  thread_local unsigned long capacity = 0;
  unsigned long needed = tjBufSize(width, height, TJSAMP_420);
  if (needed == static_cast<unsigned long>(-1)) return std::nullopt;
  if (needed > capacity) {
    buffer.reset(tjAlloc(static_cast<int>(needed)));
    capacity = buffer ? needed : 0;
    if (!buffer) return std::nullopt;
  }
  unsigned char* jpeg = buffer.get();
  unsigned long size = capacity;
  if (tjCompress2(compressor, frame.rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, quality,
                  TJFLAG_NOREALLOC) != 0) {
    return std::nullopt;
  }
  return crypto::Bytes(jpeg, jpeg + size);
}

std::optional<RemoteFrame> decode_jpeg_rgba(crypto::ByteView jpeg) {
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
      RemoteFrame decoded{.rgba = std::vector<std::uint8_t>(rgba_bytes), .width = width, .height = height};
      // The picture itself counts against the limit; libjpeg's work memory gets the rest.
      if (read_pixels(*job, kMaxDecodeMemoryBytes - rgba_bytes, decoded.rgba.data())) frame = std::move(decoded);
    }
  }
  // Safe after a failed create too: it frees only what was made.
  jpeg_destroy_decompress(&job->info);
  return frame;
}

}  // namespace tavro::net
