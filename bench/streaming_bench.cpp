// The screen stream against bare TurboJPEG on the same pictures. Needs a 1920x1080 display in
// DISPLAY (test.sh runs it on its own Xvfb), which shows a desktop-like test picture.
//   capture + scale + hash + JPEG of the screen   vs  bare compress of the same scaled picture
//   reassembly + decode to RGBA of that JPEG      vs  bare decompress of it to RGBA
// Each runs several times, interleaved with its anchor; the medians and their ratio close the
// output.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "net/frame_reassembly.h"
#include "net/jpeg_codec.h"
#include "net/picture_hash.h"
#include "net/screen_chunks.h"
#include "net/screen_sender_loop.h"
#include "platform/downscale.h"
#include "platform/screen_capture.h"
#include "support/desktop_picture.h"
#include "support/x11_root_picture.h"

namespace {

using namespace tavro;

// TurboJPEG as the sender would call it: RGB pixels, 4:2:0, quality 60, a buffer of the
// worst-case size.
class BareCompressor {
 public:
  BareCompressor() : handle_(tjInitCompress()), buffer_(tjAlloc(static_cast<int>(capacity_))) {}
  ~BareCompressor() {
    tjFree(buffer_);
    tjDestroy(handle_);
  }
  crypto::ByteView compress(const platform::RgbFrame& frame) {
    unsigned long size = capacity_;
    tjCompress2(handle_, frame.rgb.data(), 1600, 0, 900, TJPF_RGB, &buffer_, &size, TJSAMP_420, 60, TJFLAG_NOREALLOC);
    return {buffer_, size};
  }

 private:
  tjhandle handle_;
  unsigned long capacity_ = tjBufSize(1600, 900, TJSAMP_420);
  unsigned char* buffer_;
};

crypto::Bytes bare_compress(const platform::RgbFrame& frame) {
  BareCompressor compressor;
  crypto::ByteView jpeg = compressor.compress(frame);
  return {jpeg.begin(), jpeg.end()};
}

struct Pictures {
  std::vector<std::uint8_t> desktop = test::desktop_picture_bgrx(1920, 1080);
  platform::RgbFrame scaled = *platform::downscale_bgra_to_rgb(desktop, 1920, 1080, 1600, 900);
  crypto::Bytes jpeg = *net::encode_jpeg(scaled, 60);
  crypto::Bytes turbo_jpeg = bare_compress(scaled);
  bool on_screen = false;
  // Kept open for the whole run: when its last client leaves, the X server resets and the
  // picture is gone (and connections made meanwhile are refused).
  Display* display = XOpenDisplay(nullptr);

  Pictures() {
    on_screen = display != nullptr && DisplayWidth(display, 0) == 1920 && DisplayHeight(display, 0) == 1080 &&
                test::show_on_root(display, desktop, 1920, 1080);
  }
};

Pictures& pictures() {
  static Pictures instance;
  return instance;
}

void BM_CaptureScaleHashJpeg(benchmark::State& state) {
  if (!pictures().on_screen) state.SkipWithError("needs a 1920x1080 display in DISPLAY");
  // The screen sender's own picture work, with a clock that has every picture go out.
  auto clock = net::ScreenSendRule::Clock::time_point();
  net::ScreenSenderIo io{
      .capture = [](std::uint32_t max_width, std::uint32_t max_height, platform::RgbFrame& picture,
                    const platform::RowsDone& rows_done) {
        return platform::capture_primary_screen_into(picture, max_width, max_height, {}, rows_done);
      },
      .send = {},
      .now = [&] { return clock += std::chrono::seconds(2); },
      .sleep = {},
  };
  net::ScreenPictures sender(clock);
  crypto::ByteView last;  // valid until the next picture
  for (auto _ : state) {
    auto outgoing = sender.next(io);
    if (!outgoing || !outgoing->jpeg) {
      state.SkipWithError("capture or encoding failed");
      break;
    }
    last = *outgoing->jpeg;
    benchmark::DoNotOptimize(last.data());
  }
  // The anchor compresses the picture the screen shows into these same bytes.
  if (!std::ranges::equal(last, pictures().turbo_jpeg)) state.SkipWithError("the JPEG differs from the anchor's: another picture on the screen, or other settings");
}

void BM_BareTurboJpegCompress(benchmark::State& state) {
  BareCompressor compressor;
  for (auto _ : state) benchmark::DoNotOptimize(compressor.compress(pictures().scaled).data());
}

void BM_Capture(benchmark::State& state) {
  if (!pictures().on_screen) state.SkipWithError("needs a 1920x1080 display in DISPLAY");
  platform::RgbFrame frame;
  for (auto _ : state) benchmark::DoNotOptimize(platform::capture_primary_screen_into(frame, 1920, 1080));
}

void BM_Downscale(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::downscale_bgra_to_rgb(pictures().desktop, 1920, 1080, 1600, 900));
  }
}

void BM_ReassembleDecodeRgba(benchmark::State& state) {
  const crypto::Bytes& jpeg = pictures().jpeg;
  auto slices = net::plan_screen_chunks(jpeg.size());
  std::uint32_t frame = 0;
  net::PendingFrames pending;
  std::uint32_t last_frame = 0;
  for (auto _ : state) {
    ++frame;
    std::optional<crypto::Bytes> whole;
    for (std::size_t i = 0; i < slices.size(); ++i) {
      whole = net::reassemble_screen_chunk(
          pending, last_frame, net::ScreenChunk{frame, static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(slices.size()),
                                       crypto::ByteView(jpeg).subspan(slices[i].offset, slices[i].length)});
    }
    auto decoded = net::decode_jpeg_rgba(*whole);
    benchmark::DoNotOptimize(decoded->rgba.data());
  }
}

void BM_BareTurboJpegDecompress(benchmark::State& state) {
  const crypto::Bytes& jpeg = pictures().jpeg;
  tjhandle decompressor = tjInitDecompress();
  std::vector<unsigned char> rgba(1600 * 900 * 4);
  for (auto _ : state) {
    tjDecompress2(decompressor, jpeg.data(), jpeg.size(), rgba.data(), 1600, 0, 900, TJPF_RGBA, 0);
    benchmark::DoNotOptimize(rgba.data());
  }
  tjDestroy(decompressor);
}

BENCHMARK(BM_CaptureScaleHashJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTurboJpegCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Downscale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReassembleDecodeRgba)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTurboJpegDecompress)->Unit(benchmark::kMillisecond);

// The console report, then each measured path beside its anchor: medians over the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Each repetition, or only the medians when the repetitions are not reported.
      bool repetition = run.run_type == Run::RT_Iteration;
      if (run.error_occurred || !(repetition || run.aggregate_name == "median")) continue;
      Times& times = times_[run.run_name.function_name + (repetition ? "" : "/median")];
      times.wall.push_back(run.GetAdjustedRealTime());
      times.cpu.push_back(run.GetAdjustedCPUTime());
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    compare("BM_CaptureScaleHashJpeg", "BM_BareTurboJpegCompress");
    compare("BM_ReassembleDecodeRgba", "BM_BareTurboJpegDecompress");
  }

 private:
  struct Times {
    std::vector<double> wall;
    std::vector<double> cpu;
  };

  static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  }

  void compare(const std::string& measured, const std::string& anchor) {
    auto path = times_.find(measured);
    auto base = times_.find(anchor);
    if (path == times_.end() || base == times_.end()) {
      path = times_.find(measured + "/median");
      base = times_.find(anchor + "/median");
      if (path == times_.end() || base == times_.end()) return;
    }
    double wall = median(path->second.wall);
    double cpu = median(path->second.cpu);
    double anchor_wall = median(base->second.wall);
    double anchor_cpu = median(base->second.cpu);
    std::printf("%s / %s (median): wall %.3f / %.3f ms = %.2fx, CPU %.3f / %.3f ms = %.2fx\n",
                measured.c_str(), anchor.c_str(), wall, anchor_wall, wall / anchor_wall, cpu,
                anchor_cpu, cpu / anchor_cpu);
  }

  std::map<std::string, Times> times_;
};

}  // namespace

// Five interleaved repetitions unless the command line says otherwise (it comes after these).
int main(int argc, char** argv) {
  std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                          const_cast<char*>("--benchmark_enable_random_interleaving=true")};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  // Said before any run: this libbenchmark (1.7.1) crashes working out the statistics of
  // repetitions whose first one was skipped.
  if (!pictures().on_screen) {
    std::fprintf(stderr, "ERROR: needs a 1920x1080 display in DISPLAY\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
