#include "ui/decide/frame_schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "support/manual_clock.h"

namespace tavro::ui {
namespace {

using std::chrono::milliseconds;

// More frames in a row than any schedule may ask for: reaching it means the loop would spin.
constexpr int kSpinning = 100;

// The frames the loop draws one after the other before it waits, each leaving the aftermath
// listed for it (nothing past the list).
int frames_back_to_back(FrameSchedule& schedule, const std::vector<FrameAftermath>& aftermaths, Instant now) {
  int frames = 0;
  while (frames < kSpinning && frame_runs(schedule, std::nullopt, now)) {
    std::size_t index = static_cast<std::size_t>(frames);
    frame_drawn(schedule, index < aftermaths.size() ? aftermaths[index] : FrameAftermath{});
    ++frames;
  }
  return frames;
}

std::vector<FrameAftermath> frames_of(int count, FrameAftermath aftermath) {
  return std::vector<FrameAftermath>(static_cast<std::size_t>(count), aftermath);
}

void nothing(FrameSchedule&) {}

TEST(FrameSchedule, DrawsTheFramesThatWhatHappenedAsksForThenWaitsForAnEvent) {
  constexpr FrameSchedule kIdle{.frames_owed = 0};
  constexpr FrameAftermath kSettling{.windows_settling = true};
  constexpr FrameAftermath kMissing{.characters_missing = true};
  constexpr FrameAftermath kFocus{.keyboard_focus_asked = true};
  // Seven frames settling, one settled (that drew missing characters, so frames go on), then
  // settling for good.
  std::vector<FrameAftermath> settling_again = frames_of(7, kSettling);
  settling_again.push_back(kMissing);
  settling_again.resize(kSpinning, kSettling);
  struct Case {
    const char* name;
    FrameSchedule start;
    void (*event)(FrameSchedule&);
    std::vector<FrameAftermath> aftermaths;
    int frames;
  } cases[] = {
      {"the first frames, while auto-fitting windows size themselves", {}, nothing, {}, 5},
      {"input during the first frames asks for no more than they", {}, owe_frames_after_input, {}, 5},
      {"nothing happened", kIdle, nothing, {}, 0},
      {"input: the click's press, its release, what it changed", kIdle, owe_frames_after_input, {}, 3},
      {"a wake-up", kIdle, owe_frame, {}, 1},
      {"a text drew characters that the atlas lacked", kIdle, owe_frame, {kMissing}, 2},
      {"missing characters in each of the frames after input", kIdle, owe_frames_after_input, frames_of(3, kMissing),
       4},
      {"a frame asked for the keyboard", kIdle, owe_frame, {kFocus}, 2},
      {"a window appears: measured hidden, then shown", kIdle, owe_frame, {kSettling, kSettling}, 3},
      {"a window that never settles is given up on", kIdle, owe_frame, frames_of(kSpinning, kSettling), 9},
      {"a window settling again after a settled frame is counted anew", kIdle, owe_frame, settling_again, 17},
  };
  testing::ManualClock clock;
  for (const Case& c : cases) {
    FrameSchedule schedule = c.start;
    c.event(schedule);
    EXPECT_EQ(frames_back_to_back(schedule, c.aftermaths, clock.now()), c.frames) << c.name;
    EXPECT_EQ(wait_until(schedule, std::nullopt, clock.now()), std::nullopt) << c.name;
  }
}

TEST(FrameSchedule, KeysWaitOnlyInTheBatchAfterAFrameThatAskedForTheKeyboard) {
  FrameSchedule schedule{.frames_owed = 0};
  owe_frame(schedule);
  frame_drawn(schedule, {.keyboard_focus_asked = true});
  EXPECT_TRUE(schedule.keys_wait);
  frame_drawn(schedule, {});
  EXPECT_FALSE(schedule.keys_wait);
}

TEST(FrameSchedule, WaitsUntilTheDeadlineUnlessFramesAreOwed) {
  struct Case {
    const char* name;
    int frames_owed;
    std::optional<milliseconds> deadline;  // from when the loop starts to wait
    std::optional<milliseconds> waits_until;
    milliseconds events_taken_after;
    bool frame_runs;
  } cases[] = {
      {"nothing owed, nothing asked", 0, std::nullopt, std::nullopt, milliseconds(0), false},
      {"an event that asks for nothing before the deadline", 0, milliseconds(16), milliseconds(16), milliseconds(5),
       false},
      {"the deadline reached", 0, milliseconds(16), milliseconds(16), milliseconds(16), true},
      {"a deadline passed while the events were taken", 0, milliseconds(16), milliseconds(16), milliseconds(40), true},
      {"owed frames before a deadline", 2, milliseconds(16), milliseconds(0), milliseconds(0), true},
      {"owed frames without a deadline", 1, std::nullopt, milliseconds(0), milliseconds(0), true},
  };
  for (const Case& c : cases) {
    testing::ManualClock clock;
    Instant start = clock.now();
    FrameSchedule schedule{.frames_owed = c.frames_owed};
    std::optional<Instant> deadline;
    if (c.deadline) deadline = start + *c.deadline;
    std::optional<Instant> waits_until;
    if (c.waits_until) waits_until = start + *c.waits_until;
    EXPECT_EQ(wait_until(schedule, deadline, start), waits_until) << c.name;
    clock.advance(c.events_taken_after);
    EXPECT_EQ(frame_runs(schedule, deadline, clock.now()), c.frame_runs) << c.name;
  }
}

}  // namespace
}  // namespace tavro::ui
