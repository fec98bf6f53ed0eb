// The screen stream's picture work at each screen size, beside bare TurboJPEG on the same
// pictures, with full motion: every pixel of the screen changes between two captures. Starts
// a display of its own for each size (Xvfb; XVFB_ARGS is passed on).
//   SenderPipeline: capture + scale + hash + JPEG (the sender's own picture work), then a bare
//                   compress of the same streamed picture
//   ScalerFloor:    the scaler into planes as the capture's rows arrive, then a bare read of the
//                   same source rows (scale_ms, bare_read_ms, x_read; see scaler_floor)
//   ReceiverDecode: reassembly of the chunks + decode to RGBA (into the picture before's
//                   memory, as the window hands it back), then a bare decompress to RGBA
// Each iteration times the step and its anchor in turn (this thread's CPU time and the wall
// clock); the counters are the medians: cpu_ms and wall_ms the step, anchor_*, and x_cpu,
// x_wall the step over its anchor.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "net/frame_reassembly.h"
#include "net/jpeg_codec.h"
#include "net/picture_hash.h"
#include "net/screen_chunks.h"
#include "net/screen_sender_loop.h"
#include "picture_bench.h"
#include "platform/screen_capture.h"
#include "platform/shared_image.h"
#include "platform/x11_connection.h"
#include "root_pictures.h"

namespace {

using namespace tavro;
using bench::ScreenSize;

constexpr unsigned kPictures = 3;

// The pictures of one screen size on a display of their own, kept for the whole run: the
// capture keeps its connection to the display it read last.
struct SizeFixture {
  ScreenSize screen;
  std::vector<std::vector<std::uint8_t>> desktops = bench::full_motion_pictures(screen.width, screen.height, kPictures);
  std::vector<platform::RgbFrame> streamed;
  std::vector<crypto::Bytes> jpegs;
  bench::RootPictures root{screen, desktops};

  explicit SizeFixture(ScreenSize size) : screen(size) {
    for (const auto& desktop : desktops) {
      streamed.push_back(bench::streamed_picture(desktop, screen));
      jpegs.push_back(bench::bare_jpeg(streamed.back()));
    }
  }
};

SizeFixture& fixture_for(ScreenSize screen) {
  static std::map<std::size_t, std::unique_ptr<SizeFixture>> fixtures;
  std::unique_ptr<SizeFixture>& fixture = fixtures[screen.width];
  if (!fixture) fixture = std::make_unique<SizeFixture>(screen);
  return *fixture;
}

void sender_pipeline(benchmark::State& state, ScreenSize screen) {
  SizeFixture& fixture = fixture_for(screen);
  if (!fixture.root.ready()) return state.SkipWithError("no display of that size (Xvfb)");
  // The screen sender's own picture work, with a clock that has every picture go out.
  auto clock = net::ScreenSendRule::Clock::time_point();
  std::string display = fixture.root.display_name();
  net::ScreenSenderIo io{
      .capture =
          [&](std::uint32_t max_width, std::uint32_t max_height, net::ScreenPicture& picture,
              const platform::RowsDone& rows_done) {
            // As the local capture goes for the sender (capture_screen_any_into), on this display.
            auto* planes = std::get_if<platform::YccFrame>(&picture);
            if (planes == nullptr) planes = &picture.emplace<platform::YccFrame>();
            auto hashed = [](std::size_t width, std::size_t height) {
              return net::picture_hash_offsets(width * height * 3);
            };
            return platform::capture_primary_screen_into(*planes, max_width, max_height, hashed, display, rows_done);
          },
      .send = {},
      .now = [&] { return clock += std::chrono::seconds(2); },
      .sleep = {},
  };
  net::ScreenPictures sender(clock);
  bench::BareCompressor compressor;
  bench::Paired figures;
  std::size_t shown = 0;
  bool same_bytes = true;
  for (auto _ : state) {
    state.PauseTiming();
    shown = (shown + 1) % kPictures;
    fixture.root.show(shown);
    state.ResumeTiming();
    double cpu = bench::thread_cpu_ms(), wall = bench::wall_ms();
    auto outgoing = sender.next(io);
    double step_cpu = bench::thread_cpu_ms() - cpu, step_wall = bench::wall_ms() - wall;
    if (!outgoing || !outgoing->jpeg) return state.SkipWithError("capture or encoding failed");
    same_bytes = same_bytes && std::ranges::equal(*outgoing->jpeg, fixture.jpegs[shown]);
    cpu = bench::thread_cpu_ms(), wall = bench::wall_ms();
    benchmark::DoNotOptimize(compressor.compress(fixture.streamed[shown]).data());
    figures.add(step_cpu, step_wall, bench::thread_cpu_ms() - cpu, bench::wall_ms() - wall);
  }
  // The anchor compresses the picture the screen shows into these same bytes.
  if (!same_bytes) return state.SkipWithError("the JPEG differs from the anchor's: another picture, or other settings");
  figures.report(state);
}

// A bare read of the source rows the streamed picture is taken from, whole, eight pixels a
// load: what any scaler has to read.
__attribute__((target("avx2"))) std::uint64_t bare_read_rows(const platform::Downscaler& downscaler,
                                                             const std::uint8_t* pixels, std::size_t row_bytes,
                                                             std::size_t first, std::size_t end) {
  __m256i folded = _mm256_setzero_si256();
  std::size_t width = downscaler.source().width;
  for (std::size_t y = first; y < end; ++y) {
    const std::uint8_t* row = pixels + y * downscaler.source().height / downscaler.output().height * row_bytes;
    for (std::size_t x = 0; x + 8 <= width; x += 8) {
      folded = _mm256_or_si256(folded, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x * 4)));
    }
  }
  return static_cast<std::uint64_t>(_mm256_extract_epi64(folded, 0));
}

// The scaler into planes beside a bare read of the same rows, each straight after a capture of
// a changed screen into the shared segment (so both find the rows where the server left them),
// in turn; only the time spent on the rows as they arrive counts.
void scaler_floor(benchmark::State& state, ScreenSize screen) {
  SizeFixture& fixture = fixture_for(screen);
  if (!fixture.root.ready()) return state.SkipWithError("no display of that size (Xvfb)");
  auto connection = platform::X11Connection::open(fixture.root.display_name());
  auto image = connection ? platform::SharedImage::make(*connection, screen.width, screen.height, true) : nullptr;
  if (!image) return state.SkipWithError("no shared-memory image on this display");
  platform::PictureSize output = platform::scaled_size(screen.width, screen.height, 1600, 900);
  platform::Downscaler downscaler({screen.width, screen.height}, output);
  downscaler.sample_rgb_bytes(net::picture_hash_offsets(output.width * output.height * 3));
  platform::YccFrame planes;
  planes.resize(output.width, output.height);
  planes.rgb_samples.resize(downscaler.rgb_sample_count());
  std::vector<double> scale_ms, read_ms;
  std::size_t shown = 0;
  std::uint64_t folded = 0;
  for (auto _ : state) {
    for (bool bare : {false, true}) {
      shown = (shown + 1) % kPictures;
      fixture.root.show(shown);
      std::size_t done = 0;
      double spent = 0;
      bool read = image->read(0, 0, [&](std::size_t source_rows) {
        double cpu = bench::thread_cpu_ms();
        std::size_t ready = downscaler.ycc_rows_within(source_rows);
        if (bare) {
          folded += bare_read_rows(downscaler, image->pixels(), image->row_bytes(), done, ready);
        } else {
          downscaler.scale_rows_ycc(image->pixels(), image->row_bytes(), done, ready, planes);
        }
        done = ready;
        spent += bench::thread_cpu_ms() - cpu;
      });
      if (!read || done != output.height) return state.SkipWithError("the shared image was not read");
      (bare ? read_ms : scale_ms).push_back(spent);
    }
  }
  benchmark::DoNotOptimize(folded);
  state.counters["scale_ms"] = bench::median(scale_ms);
  state.counters["bare_read_ms"] = bench::median(read_ms);
  state.counters["x_read"] = bench::median(scale_ms) / bench::median(read_ms);
  state.counters["read_GB_per_s"] =
      static_cast<double>(output.height * screen.width * 4) / bench::median(read_ms) / 1e6;
}

void receiver_decode(benchmark::State& state, ScreenSize screen) {
  SizeFixture& fixture = fixture_for(screen);
  bench::BareDecompressor decompressor;
  net::PendingFrames pending;
  std::uint32_t last_frame = 0;
  std::uint32_t frame = 0;
  std::vector<std::uint8_t> spare;
  bench::Paired figures;
  for (auto _ : state) {
    ++frame;
    const crypto::Bytes& jpeg = fixture.jpegs[frame % kPictures];
    auto slices = net::plan_screen_chunks(jpeg.size());
    double cpu = bench::thread_cpu_ms(), wall = bench::wall_ms();
    std::optional<crypto::Bytes> whole;
    for (std::size_t i = 0; i < slices.size(); ++i) {
      whole = net::reassemble_screen_chunk(
          pending, last_frame,
          net::ScreenChunk{frame, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(slices.size()),
                           crypto::ByteView(jpeg).subspan(slices[i].offset, slices[i].length)});
    }
    // Into the memory of the picture before, as the window hands it back.
    auto decoded = net::decode_jpeg_rgba(*whole, std::move(spare));
    benchmark::DoNotOptimize(decoded->rgba.data());
    spare = std::move(decoded->rgba);
    double step_cpu = bench::thread_cpu_ms() - cpu, step_wall = bench::wall_ms() - wall;
    cpu = bench::thread_cpu_ms(), wall = bench::wall_ms();
    benchmark::DoNotOptimize(decompressor.decompress(jpeg));
    figures.add(step_cpu, step_wall, bench::thread_cpu_ms() - cpu, bench::wall_ms() - wall);
  }
  figures.report(state);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (ScreenSize screen : bench::kScreenSizes) {
    benchmark::RegisterBenchmark(("SenderPipeline/" + screen.name()).c_str(), sender_pipeline, screen)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ScalerFloor/" + screen.name()).c_str(), scaler_floor, screen)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ReceiverDecode/" + screen.name()).c_str(), receiver_decode, screen)
        ->Unit(benchmark::kMillisecond);
  }
  // Said before any run: this libbenchmark (1.7.1) crashes working out the statistics of
  // repetitions whose first one was skipped.
  if (!fixture_for(bench::kScreenSizes[0]).root.ready()) {
    std::fprintf(stderr, "ERROR: no display of my own (Xvfb)\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
