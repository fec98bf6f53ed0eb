#pragma once
// What the picture benchmarks share: the screen sizes, full-motion desktop pictures, bare
// TurboJPEG as the anchor, CPU clocks and the medians the figures are read from.
#include <benchmark/benchmark.h>
#include <time.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "crypto/bytes.h"
#include "platform/downscale.h"
#include "platform/rgb_frame.h"
#include "support/desktop_picture.h"

namespace tavro::bench {

struct ScreenSize {
  std::size_t width;
  std::size_t height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

inline constexpr ScreenSize kScreenSizes[] = {{1280, 720}, {1920, 1080}, {2560, 1440}, {3840, 2160}};

// Desktop pictures (windows in other places each time) any two of which differ at every
// pixel: the low bits of each blue byte number the picture.
inline std::vector<std::vector<std::uint8_t>> full_motion_pictures(std::size_t width, std::size_t height,
                                                                   unsigned count) {
  std::vector<std::vector<std::uint8_t>> pictures;
  for (unsigned k = 0; k < count; ++k) {
    std::vector<std::uint8_t> bgrx = test::desktop_picture_bgrx(width, height, k + 1);
    for (std::size_t i = 0; i < bgrx.size(); i += 4) bgrx[i] = static_cast<std::uint8_t>((bgrx[i] & ~7u) | k);
    pictures.push_back(std::move(bgrx));
  }
  return pictures;
}

// The picture the sender streams of a screen showing `bgrx`.
inline platform::RgbFrame streamed_picture(const std::vector<std::uint8_t>& bgrx, const ScreenSize& screen) {
  return *platform::downscale_bgra_to_rgb(bgrx, screen.width, screen.height, 1600, 900);
}

// TurboJPEG as the sender would call it: RGB pixels, 4:2:0, quality 60, into one buffer of the
// worst-case size.
class BareCompressor {
 public:
  BareCompressor() : handle_(tjInitCompress()) {}
  ~BareCompressor() {
    if (buffer_ != nullptr) tjFree(buffer_);
    tjDestroy(handle_);
  }
  BareCompressor(const BareCompressor&) = delete;
  BareCompressor& operator=(const BareCompressor&) = delete;

  crypto::ByteView compress(const platform::RgbFrame& frame) {
    unsigned long capacity = tjBufSize(static_cast<int>(frame.width), static_cast<int>(frame.height), TJSAMP_420);
    if (capacity > capacity_) {
      if (buffer_ != nullptr) tjFree(buffer_);
      buffer_ = tjAlloc(static_cast<int>(capacity));
      capacity_ = capacity;
    }
    unsigned long size = capacity_;
    tjCompress2(handle_, frame.rgb.data(), static_cast<int>(frame.width), 0, static_cast<int>(frame.height), TJPF_RGB,
                &buffer_, &size, TJSAMP_420, 60, TJFLAG_NOREALLOC);
    return {buffer_, size};
  }

 private:
  tjhandle handle_;
  unsigned long capacity_ = 0;
  unsigned char* buffer_ = nullptr;
};

inline crypto::Bytes bare_jpeg(const platform::RgbFrame& frame) {
  BareCompressor compressor;
  crypto::ByteView jpeg = compressor.compress(frame);
  return {jpeg.begin(), jpeg.end()};
}

// TurboJPEG's decompress to RGBA into one buffer kept from picture to picture.
class BareDecompressor {
 public:
  BareDecompressor() : handle_(tjInitDecompress()) {}
  ~BareDecompressor() { tjDestroy(handle_); }
  BareDecompressor(const BareDecompressor&) = delete;
  BareDecompressor& operator=(const BareDecompressor&) = delete;

  const std::uint8_t* decompress(crypto::ByteView jpeg) {
    int width = 0, height = 0, subsampling = 0, colours = 0;
    tjDecompressHeader3(handle_, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colours);
    rgba_.resize(static_cast<std::size_t>(width) * height * 4);
    tjDecompress2(handle_, jpeg.data(), jpeg.size(), rgba_.data(), width, 0, height, TJPF_RGBA, 0);
    return rgba_.data();
  }

 private:
  tjhandle handle_;
  std::vector<std::uint8_t> rgba_;
};

inline double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time a thread of any process has run, from the scheduler's account of it; 0 when the
// thread has gone.
inline double task_cpu_ms(int pid, int tid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
  double ns = 0;
  stat >> ns;
  return ns / 1e6;
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One measured step and its anchor, timed in turn in every iteration so both see the same
// machine; the figures are the medians of the iterations.
struct Paired {
  std::vector<double> cpu, wall, anchor_cpu, anchor_wall, ratio_cpu, ratio_wall;

  void add(double step_cpu, double step_wall, double base_cpu, double base_wall) {
    cpu.push_back(step_cpu);
    wall.push_back(step_wall);
    anchor_cpu.push_back(base_cpu);
    anchor_wall.push_back(base_wall);
    ratio_cpu.push_back(step_cpu / base_cpu);
    ratio_wall.push_back(step_wall / base_wall);
  }

  void report(benchmark::State& state) const {
    state.counters["cpu_ms"] = median(cpu);
    state.counters["wall_ms"] = median(wall);
    state.counters["anchor_cpu_ms"] = median(anchor_cpu);
    state.counters["anchor_wall_ms"] = median(anchor_wall);
    state.counters["x_cpu"] = median(ratio_cpu);
    state.counters["x_wall"] = median(ratio_wall);
  }
};

}  // namespace tavro::bench
