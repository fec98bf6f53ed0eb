// The screen stream's picture work at each screen size, beside bare TurboJPEG on the same
// pictures, with full motion: every pixel of the screen changes between two captures. Starts
// a display of its own for each size (Xvfb; XVFB_ARGS is passed on).
//   SenderPipeline: capture + scale + hash + JPEG (the sender's own picture work), then a bare
//                   compress of the same streamed picture
//   ReceiverDecode: reassembly of the chunks + decode to RGBA (into the picture before's
//                   memory, as the window hands it back), then a bare decompress to RGBA
// Each iteration times the step and its anchor in turn (this thread's CPU time and the wall
// clock); the counters are the medians: cpu_ms and wall_ms the step, anchor_*, and x_cpu,
// x_wall the step over its anchor.
#include <benchmark/benchmark.h>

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
      .capture = [&](std::uint32_t max_width, std::uint32_t max_height, net::ScreenPicture& picture,
                     const platform::RowsDone& rows_done) {
        // As the local capture goes for the sender (capture_screen_any_into), on this display.
        auto* planes = std::get_if<platform::YccFrame>(&picture);
        if (planes == nullptr) planes = &picture.emplace<platform::YccFrame>();
        auto hashed = [](std::size_t width, std::size_t height) { return net::picture_hash_offsets(width * height * 3); };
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
