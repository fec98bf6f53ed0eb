#include "net/screen_sender_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <string>

#include "net/constants.h"
#include "net/frame_reassembly.h"
#include "net/jpeg_codec.h"
#include "net/picture_hash.h"
#include "net/turbojpeg_reference.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;
using Clock = ScreenSendRule::Clock;

struct SentChunk {
  int cycle;
  std::uint32_t frame;
  std::uint16_t index;
  std::uint16_t count;
  crypto::Bytes data;
  bool operator==(const SentChunk&) const = default;
};

// What the screen gives in one cycle.
struct ScriptedCapture {
  ScriptedCapture(std::optional<platform::RgbFrame> shown, std::size_t steps = 4, bool fails = false)
      : picture(std::move(shown)), row_steps(steps), fails_after_rows(fails) {}
  ScriptedCapture(platform::RgbFrame shown) : ScriptedCapture(std::optional(std::move(shown))) {}

  std::optional<platform::RgbFrame> picture;  // none: the capture fails at once
  std::size_t row_steps;                      // rows reported in this many steps; 0: none (the agent's way)
  bool fails_after_rows;                      // all rows reported, then the capture fails
  bool as_planes = false;                     // given as the local capture gives it
};

// The picture as the local capture makes it: JPEG's planes and the bytes the hash reads. A
// picture short of its bytes gives planes short of theirs.
platform::YccFrame planes_of(const platform::RgbFrame& picture) {
  platform::YccFrame planes;
  if (picture.rgb.size() == picture.width * picture.height * 3) {
    planes = platform::ycc_from_rgb(picture);
  } else {
    planes.resize(picture.width, picture.height);
    planes.luma.pop_back();
  }
  for (std::uint32_t offset : picture_hash_offsets(picture.width * picture.height * 3)) {
    planes.rgb_samples.push_back(offset < picture.rgb.size() ? picture.rgb[offset] : 0);
  }
  return planes;
}

using SenderLoop = void (*)(const std::atomic<bool>&, const ScreenSenderIo&);

// A manual clock, a scripted screen and a record of what went out.
class SenderRun {
 public:
  // capture_for(cycle) gives the cycle's capture; the run stops after `cycles` captures.
  SenderRun(int cycles, std::function<ScriptedCapture(int)> capture_for, std::chrono::milliseconds capture_takes = 0ms,
            SenderLoop loop = run_screen_sender) {
    io_.capture = [=, this](std::uint32_t max_width, std::uint32_t max_height, ScreenPicture& picture,
                            const platform::RowsDone& rows_done) {
      EXPECT_EQ(max_width, 1600u);
      EXPECT_EQ(max_height, 900u);
      capture_starts.push_back(now_ - start_);
      int cycle = captures_++;
      if (captures_ == cycles) stop_ = true;
      now_ += capture_takes;
      ScriptedCapture scripted = capture_for(cycle);
      if (!scripted.picture) return false;
      std::size_t height = scripted.picture->height;
      if (scripted.as_planes) {
        picture = planes_of(*scripted.picture);
      } else {
        picture = std::move(*scripted.picture);
      }
      for (std::size_t step = 1; step <= scripted.row_steps; ++step) rows_done(height * step / scripted.row_steps);
      return !scripted.fails_after_rows;
    };
    io_.send = [this](std::span<const crypto::ByteView> messages) {
      bursts.push_back(messages.size());
      for (crypto::ByteView message : messages) {
        auto chunk = parse_screen_chunk(message);
        ASSERT_TRUE(chunk);
        sent.push_back({captures_ - 1, chunk->frame, chunk->chunk_index, chunk->chunk_count,
                        crypto::Bytes(chunk->data.begin(), chunk->data.end())});
      }
    };
    io_.now = [this] { return now_; };
    io_.sleep = [this](std::chrono::nanoseconds duration) {
      sleeps.push_back(duration);
      now_ += duration;
    };
    loop(stop_, io_);
  }

  std::vector<std::uint32_t> frames_sent() const {
    std::vector<std::uint32_t> frames;
    for (const SentChunk& chunk : sent) {
      if (frames.empty() || frames.back() != chunk.frame) frames.push_back(chunk.frame);
    }
    return frames;
  }

  // The chunks of the cycle in which each frame first went out: the new pictures, without
  // their copies.
  std::vector<SentChunk> first_sends() const {
    std::map<std::uint32_t, int> first_cycle;
    std::vector<SentChunk> chunks;
    for (const SentChunk& chunk : sent) {
      if (first_cycle.try_emplace(chunk.frame, chunk.cycle).first->second == chunk.cycle) chunks.push_back(chunk);
    }
    return chunks;
  }

  // The cycles in which a new picture went out.
  std::vector<int> cycles_sent() const {
    std::vector<int> cycles;
    for (const SentChunk& chunk : first_sends()) {
      if (chunk.index == 0) cycles.push_back(chunk.cycle);
    }
    return cycles;
  }

  std::vector<SentChunk> sent;
  std::vector<std::size_t> bursts;  // messages handed over in each send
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

// Large enough that each frame is more than 48 chunks.
platform::RgbFrame noise_picture(unsigned seed, std::size_t width = 640, std::size_t height = 360) {
  std::mt19937 noise(seed);
  platform::RgbFrame picture = flat_picture(0, width, height);
  for (auto& byte : picture.rgb) byte = static_cast<std::uint8_t>(noise());
  return picture;
}

// The chunk indexes each cycle sent, cycle by cycle (cycles that sent nothing give none).
std::vector<std::vector<std::uint16_t>> indexes_by_cycle(const SenderRun& run, int cycles) {
  std::vector<std::vector<std::uint16_t>> indexes(static_cast<std::size_t>(cycles));
  for (const SentChunk& chunk : run.sent) indexes[static_cast<std::size_t>(chunk.cycle)].push_back(chunk.index);
  return indexes;
}

// A screen that stays: the first send is the whole picture in index order; once it has stayed
// three cycles, each cycle sends a share of a copy, the copies one after another, one for each
// second after the send (the first over its last seven cycles, then a tenth a cycle), each
// holding every chunk once in another order than the send before it, all under the first
// frame number and with the first send's bytes. No cycle pauses or runs long for it.
TEST(ScreenSender, StillScreenIsRepeatedInCopiesSpreadOverTheirSecond) {
  const platform::RgbFrame still = noise_picture(7, 320, 240);  // some 30 chunks: not a multiple of ten
  const int kCycles = 1 + 3 * 10 + 4;
  SenderRun run(kCycles, [&](int) { return still; });
  ASSERT_FALSE(run.sent.empty());
  const std::size_t count = run.sent.front().count;
  ASSERT_GT(count, 20u);
  ASSERT_NE(count % 10, 0u);
  std::map<std::uint16_t, crypto::Bytes> first_send;
  for (const SentChunk& chunk : run.sent) {
    EXPECT_EQ(chunk.frame, 1u);
    EXPECT_EQ(chunk.count, count);
    if (chunk.cycle == 0) first_send[chunk.index] = chunk.data;
  }
  for (const SentChunk& chunk : run.sent) EXPECT_EQ(chunk.data, first_send.at(chunk.index)) << chunk.index;

  auto by_cycle = indexes_by_cycle(run, kCycles);
  std::vector<std::uint16_t> in_order(count);
  std::iota(in_order.begin(), in_order.end(), std::uint16_t{0});
  EXPECT_EQ(by_cycle[0], in_order);
  for (int cycle = 1; cycle <= 3; ++cycle) EXPECT_TRUE(by_cycle[cycle].empty()) << cycle;
  std::vector<std::uint16_t> before = in_order;
  for (int copy = 0; copy < 3; ++copy) {
    std::vector<std::uint16_t> order;
    const std::size_t shares = copy == 0 ? 7 : 10;
    const int first_cycle = copy == 0 ? 4 : copy * 10 + 1;
    for (std::size_t share = 0; share < shares; ++share) {
      const auto& sent = by_cycle[first_cycle + share];
      EXPECT_EQ(sent.size(), count * (share + 1) / shares - count * share / shares)
          << "copy " << copy << " share " << share;
      order.insert(order.end(), sent.begin(), sent.end());
    }
    EXPECT_NE(order, before) << "copy " << copy;
    std::vector<std::uint16_t> sorted = order;
    std::ranges::sort(sorted);
    EXPECT_EQ(sorted, in_order) << "copy " << copy;
    before = order;
  }
  EXPECT_FALSE(by_cycle[31].empty());  // the fourth copy goes on
  for (std::size_t i = 0; i < run.capture_starts.size(); ++i) EXPECT_EQ(run.capture_starts[i], i * 100ms);
  for (auto sleep : run.sleeps) EXPECT_EQ(sleep, 100ms);
}

// Frame numbers over a scripted screen, one letter a cycle: A and B two pictures, "." a cycle
// whose capture fails, "x" a picture that does not encode. Only a changed picture takes the
// next number; an unchanged one is repeated under its own from its fourth cycle on ("-": the
// cycle sent nothing).
TEST(ScreenSender, OnlyAChangedPictureTakesTheNextFrameNumber) {
  const platform::RgbFrame a = noise_picture(1, 256, 144);
  const platform::RgbFrame b = noise_picture(2, 256, 144);
  platform::RgbFrame broken = noise_picture(3, 256, 144);
  broken.rgb.pop_back();
  struct Case {
    std::string screen;
    std::string frames;
  };
  const Case cases[] = {
      {"AAAAAAAAAAAAAAAAAAAAAAAAA", "1---111111111111111111111"},  // 2.4 s still: one frame
      {"AAAAABBBBBA", "1---12---23"},
      {"ABABAB", "123456"},
      {"A..AAAA.AA", "1-----1-11"},      // a failed capture sends nothing and keeps the copy
      {"AAAAAxxxxxxA", "1---1------2"},  // a picture that does not encode ends the copy before
      {"xxxxxxxxxxxxxA", "-------------1"},
  };
  for (const Case& c : cases) {
    SenderRun run(static_cast<int>(c.screen.size()), [&](int cycle) -> ScriptedCapture {
      switch (c.screen[static_cast<std::size_t>(cycle)]) {
        case 'A': return a;
        case 'B': return b;
        case 'x': return broken;
        default: return {std::nullopt};
      }
    });
    std::string frames(c.screen.size(), '-');
    for (const SentChunk& chunk : run.sent) {
      char digit = static_cast<char>('0' + chunk.frame);
      char& seen = frames[static_cast<std::size_t>(chunk.cycle)];
      EXPECT_TRUE(seen == '-' || seen == digit) << c.screen << ": two frames in cycle " << chunk.cycle;
      seen = digit;
    }
    EXPECT_EQ(frames, c.frames) << c.screen;
  }
}

// A changed picture goes out at once, whole and in order, as a burst paced as every picture
// is, and no chunk of the copy under way of the picture before follows it.
TEST(ScreenSender, AChangeEndsTheCopyUnderWay) {
  const platform::RgbFrame a = noise_picture(1);
  const platform::RgbFrame b = noise_picture(2);
  const int kCycles = 5 + 1 + 10;
  SenderRun run(kCycles, [&](int cycle) { return cycle < 5 ? a : b; });
  auto by_cycle = indexes_by_cycle(run, kCycles);
  std::size_t count_b = 0;
  for (const SentChunk& chunk : run.sent) {
    EXPECT_EQ(chunk.frame, chunk.cycle < 5 ? 1u : 2u) << "cycle " << chunk.cycle;
    if (chunk.frame == 2) count_b = chunk.count;
  }
  ASSERT_GT(count_b, 48u);
  std::vector<std::uint16_t> in_order(count_b);
  std::iota(in_order.begin(), in_order.end(), std::uint16_t{0});
  EXPECT_EQ(by_cycle[5], in_order);
  std::vector<std::uint16_t> copy;
  for (int cycle = 6; cycle < kCycles; ++cycle) copy.insert(copy.end(), by_cycle[cycle].begin(), by_cycle[cycle].end());
  std::ranges::sort(copy);
  EXPECT_EQ(copy, in_order);  // the copy of the new picture, whole over the next second
}

TEST(ScreenSender, EveryChangedPictureIsAFrameThatReassembles) {
  SenderRun run(5, [](int cycle) { return flat_picture(static_cast<std::uint8_t>(cycle * 40)); });
  EXPECT_EQ(run.frames_sent(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  PendingFrames pending;
  std::uint32_t last_frame = 0;
  int decoded = 0;
  for (const SentChunk& chunk : run.sent) {
    auto jpeg =
        reassemble_screen_chunk(pending, last_frame, ScreenChunk{chunk.frame, chunk.index, chunk.count, chunk.data});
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
  SenderRun run(4, [](int cycle) -> ScriptedCapture {
    if (cycle == 2) return flat_picture(1);
    return {std::nullopt};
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
  // The chunks between two pauses go out together.
  std::vector<std::size_t> bursts(pauses, 48);
  if (chunks % 48 != 0) bursts.push_back(chunks % 48);
  EXPECT_EQ(run.bursts, bursts);
}

TEST(ScreenSender, SlowCycleStartsTheNextAtOnce) {
  SenderRun run(
      3, [](int cycle) { return flat_picture(static_cast<std::uint8_t>(cycle)); }, 150ms);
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

// The loop as it was before it encoded while capturing (without the copies): the whole picture captured, hashed,
// then compressed at once by TurboJPEG.
void run_sender_as_before(const std::atomic<bool>& stop, const ScreenSenderIo& io) {
  ScreenSendRule rule(io.now());
  ScreenPicture captured;
  auto cycle = [&] {
    if (!io.capture(1600, 900, captured, [](std::size_t) {})) return;
    const auto& picture = std::get<platform::RgbFrame>(captured);
    std::uint64_t hash = picture_hash(picture.rgb);
    if (!rule.picture_due(hash, io.now())) return;
    rule.sending(io.now());
    auto jpeg = tavro::test::turbojpeg_reference(picture, 60);
    if (!jpeg || !send_picture(rule.frame(), *jpeg, io)) {
      rule.encode_failed(hash);
      return;
    }
    rule.sent(hash);
  };
  while (!stop.load()) {
    auto cycle_start = io.now();
    cycle();
    auto spent = io.now() - cycle_start;
    if (spent < kScreenCycle) io.sleep(kScreenCycle - spent);
  }
}

// The picture with the rows of one quarter (0 the top, 3 the bottom) inverted.
platform::RgbFrame with_quarter_changed(platform::RgbFrame picture, std::size_t quarter) {
  std::size_t row_bytes = picture.width * 3;
  std::size_t first = picture.height * quarter / 4;
  std::size_t last = picture.height * (quarter + 1) / 4;
  for (std::size_t i = first * row_bytes; i < last * row_bytes; ++i)
    picture.rgb[i] = static_cast<std::uint8_t>(~picture.rgb[i]);
  return picture;
}

TEST(ScreenSender, EncodingWhileCapturingSendsWhatTheWholePictureWouldHave) {
  platform::RgbFrame a = noise_picture(1);
  platform::RgbFrame top = with_quarter_changed(a, 0);
  platform::RgbFrame bottom = with_quarter_changed(top, 3);
  platform::RgbFrame middle = with_quarter_changed(bottom, 1);
  platform::RgbFrame other = noise_picture(2);
  platform::RgbFrame broken = noise_picture(3);
  broken.rgb.pop_back();
  auto script = [&](int cycle) -> ScriptedCapture {
    switch (cycle) {
      case 0: return a;                 // the first picture goes out at once
      case 1: return top;               // changed in the first rows
      case 2: return bottom;            // changed in the last rows only
      case 3: return bottom;            // unchanged: skipped
      case 4: return {other, 4, true};  // a capture that fails after all its rows
      case 15: return broken;           // does not encode: its hash is remembered
      case 16: return broken;           // so it is not tried again
      case 17: return bottom;
      case 18: return middle;
      case 19: return {other, 0};                        // no rows reported on the way
      case 20: return other;                             // unchanged, though its rows came this time
      case 21: return noise_picture(4, 160, 90);         // another size
      case 22: return {noise_picture(4, 160, 90), 900};  // unchanged, rows reported one by one
      default: return bottom;                            // unchanged: repeated in copies, never encoded again
    }
  };
  SenderRun now(23, script);
  SenderRun before(23, script, 0ms, run_sender_as_before);
  EXPECT_EQ(now.cycles_sent(), (std::vector<int>{0, 1, 2, 17, 18, 19, 21}));
  EXPECT_EQ(now.frames_sent(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_GT(now.first_sends().size(), 7u * 48);  // noise: the chunk pauses come in too
  EXPECT_EQ(now.first_sends(), before.sent);
  EXPECT_EQ(now.sleeps, before.sleeps);
  EXPECT_EQ(now.capture_starts, before.capture_starts);
  // The same screen captured into planes, as the local capture gives it: the same chunks.
  SenderRun planes(23, [&](int cycle) {
    ScriptedCapture scripted = script(cycle);
    scripted.as_planes = true;
    return scripted;
  });
  EXPECT_EQ(planes.sent, now.sent);
  EXPECT_EQ(planes.sleeps, now.sleeps);
}

TEST(ScreenPictures, AnUnchangedScreenCostsNoEncoding) {
  platform::RgbFrame still = noise_picture(5, 320, 180);
  platform::RgbFrame changed = with_quarter_changed(still, 3);  // the last rows only
  Clock::time_point now = Clock::time_point(1000h);
  const platform::RgbFrame* shown = &still;
  ScreenSenderIo io{
      .capture =
          [&](std::uint32_t, std::uint32_t, ScreenPicture& picture, const platform::RowsDone& rows_done) {
            picture = *shown;
            for (std::size_t band = 1; band <= 4; ++band) rows_done(shown->height * band / 4);
            return true;
          },
      .send = {},
      .now = [&] { return now; },
      .sleep = {},
  };
  ScreenPictures pictures(now);
  struct Cycle {
    const platform::RgbFrame* shown;
    int count;            // cycles of 100 ms like this one
    bool goes_out;        // in the last of them
    std::uint64_t begun;  // encodings begun so far
  };
  std::vector<Cycle> cycles = {
      {&still, 1, true, 1},     // the first picture
      {&still, 25, false, 1},   // unchanged: its copies need no new JPEG
      {&changed, 1, true, 2},   // changed in its last band
      {&changed, 5, false, 2},  // unchanged again
  };
  for (const Cycle& cycle : cycles) {
    shown = cycle.shown;
    for (int i = 0; i < cycle.count; ++i) {
      now += 100ms;
      auto outgoing = pictures.next(io);
      bool last = i + 1 == cycle.count;
      if (!outgoing) {
        EXPECT_FALSE(last && cycle.goes_out);
        continue;
      }
      ASSERT_TRUE(last && cycle.goes_out);
      ASSERT_TRUE(outgoing->jpeg);
      EXPECT_EQ(crypto::Bytes(outgoing->jpeg->begin(), outgoing->jpeg->end()),
                tavro::test::turbojpeg_reference(*shown, 60));
      pictures.rule().sent(outgoing->hash);
    }
    EXPECT_EQ(pictures.encodes_begun(), cycle.begun);
  }
}

}  // namespace
}  // namespace tavro::net
