#include "net/screen_sender_loop.h"

#include <gtest/gtest.h>

#include <random>

#include "net/frame_reassembly.h"
#include "net/jpeg_codec.h"
#include "support/desktop_picture.h"
#include "platform/downscale.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;
using Clock = ScreenSendRule::Clock;

struct SentChunk {
  std::uint32_t frame;
  std::uint16_t index;
  std::uint16_t count;
  crypto::Bytes data;
};

// A manual clock, a scripted screen and a record of what went out.
class SenderRun {
 public:
  // picture_for(cycle) gives the cycle's picture or none; the run stops after `cycles` captures.
  SenderRun(int cycles, std::function<std::optional<platform::RgbFrame>(int)> picture_for,
            std::chrono::milliseconds capture_takes = 0ms) {
    io_.capture = [=, this](std::uint32_t max_width, std::uint32_t max_height, platform::RgbFrame& picture,
                            const platform::RowsDone&) {
      EXPECT_EQ(max_width, 1600u);
      EXPECT_EQ(max_height, 900u);
      capture_starts.push_back(now_ - start_);
      int cycle = captures_++;
      if (captures_ == cycles) stop_ = true;
      now_ += capture_takes;
      std::optional<platform::RgbFrame> scripted = picture_for(cycle);
      if (scripted) picture = std::move(*scripted);
      return scripted.has_value();
    };
    io_.send = [this](crypto::ByteView message) {
      auto chunk = parse_screen_chunk(message);
      ASSERT_TRUE(chunk);
      sent.push_back({chunk->frame, chunk->chunk_index, chunk->chunk_count,
                      crypto::Bytes(chunk->data.begin(), chunk->data.end())});
    };
    io_.now = [this] { return now_; };
    io_.sleep = [this](std::chrono::nanoseconds duration) {
      sleeps.push_back(duration);
      now_ += duration;
    };
    run_screen_sender(stop_, io_);
  }

  std::vector<std::uint32_t> frames_sent() const {
    std::vector<std::uint32_t> frames;
    for (const SentChunk& chunk : sent) {
      if (frames.empty() || frames.back() != chunk.frame) frames.push_back(chunk.frame);
    }
    return frames;
  }

  std::vector<SentChunk> sent;
  std::vector<std::chrono::nanoseconds> sleeps;
  std::vector<std::chrono::nanoseconds> capture_starts;

 private:
  ScreenSenderIo io_;
  std::atomic<bool> stop_{false};
  Clock::time_point start_ = Clock::time_point(1000h);
  Clock::time_point now_ = start_;
  int captures_ = 0;
};

platform::RgbFrame flat_picture(std::uint8_t value, std::size_t width = 160, std::size_t height = 90) {
  return {.rgb = std::vector<std::uint8_t>(width * height * 3, value), .width = width, .height = height};
}

TEST(ScreenSender, StillScreenIsResentOnceASecondHasPassed) {
  SenderRun run(25, [](int) { return flat_picture(80); });
  // Cycles start every 100 ms; the cycle at exactly 1 s after a send skips, the next one sends.
  EXPECT_EQ(run.frames_sent(), (std::vector<std::uint32_t>{1, 2, 3}));
  ASSERT_EQ(run.capture_starts.size(), 25u);
  for (std::size_t i = 0; i < 25; ++i) EXPECT_EQ(run.capture_starts[i], i * 100ms);
  for (auto sleep : run.sleeps) EXPECT_EQ(sleep, 100ms);
}

TEST(ScreenSender, EveryChangedPictureIsAFrameThatReassembles) {
  SenderRun run(5, [](int cycle) { return flat_picture(static_cast<std::uint8_t>(cycle * 40)); });
  EXPECT_EQ(run.frames_sent(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  PendingFrames pending;
  std::uint32_t last_frame = 0;
  int decoded = 0;
  for (const SentChunk& chunk : run.sent) {
    auto jpeg = reassemble_screen_chunk(pending, last_frame, ScreenChunk{chunk.frame, chunk.index, chunk.count, chunk.data});
    if (!jpeg) continue;
    auto frame = decode_jpeg_rgba(*jpeg);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 160u);
    EXPECT_NEAR(frame->rgba[0], (chunk.frame - 1) * 40, 2);
    ++decoded;
  }
  EXPECT_EQ(decoded, 5);
}

TEST(ScreenSender, CyclesWithoutAPictureSendNothing) {
  SenderRun run(4, [](int cycle) -> std::optional<platform::RgbFrame> {
    if (cycle == 2) return flat_picture(1);
    return std::nullopt;
  });
  EXPECT_EQ(run.frames_sent(), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(run.sleeps.size(), 4u);
}

TEST(ScreenSender, PausesAfterEvery48ChunksAndKeepsTheCycle) {
  std::mt19937 noise(5);
  platform::RgbFrame picture = flat_picture(0, 1600, 900);
  for (auto& byte : picture.rgb) byte = static_cast<std::uint8_t>(noise());
  SenderRun run(1, [&](int) { return picture; });
  std::size_t chunks = run.sent.size();
  ASSERT_GT(chunks, 96u);
  EXPECT_EQ(run.sent.front().count, chunks);
  std::size_t pauses = chunks / 48;
  ASSERT_EQ(run.sleeps.size(), pauses + 1);
  for (std::size_t i = 0; i < pauses; ++i) EXPECT_EQ(run.sleeps[i], 1ms);
  EXPECT_EQ(run.sleeps.back(), 100ms - pauses * 1ms);  // the rest of the 100 ms
  for (std::size_t i = 0; i + 1 < chunks; ++i) EXPECT_EQ(run.sent[i].data.size(), 1150u);
}

TEST(ScreenSender, SlowCycleStartsTheNextAtOnce) {
  SenderRun run(3, [](int cycle) { return flat_picture(static_cast<std::uint8_t>(cycle)); }, 150ms);
  EXPECT_TRUE(run.sleeps.empty());
  EXPECT_EQ(run.capture_starts, (std::vector<std::chrono::nanoseconds>{0ms, 150ms, 300ms}));
  EXPECT_EQ(run.frames_sent(), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST(ScreenSender, PictureThatDoesNotEncodeIsSkipped) {
  SenderRun run(3, [](int cycle) {
    if (cycle == 2) return flat_picture(10);
    platform::RgbFrame broken = flat_picture(9);
    broken.rgb.pop_back();
    return broken;
  });
  // The broken picture's hash is remembered, so its second cycle does not try again; the
  // third picture differs and goes out as frame 1.
  EXPECT_EQ(run.frames_sent(), (std::vector<std::uint32_t>{1}));
}

}  // namespace
}  // namespace tavro::net
