#pragma once
// When the window's loop draws a frame: the frames it owes one after the other, else the
// earliest deadline, else the next event. Plain state, so it runs on a manual clock.
#include <optional>

#include "base/clock.h"

namespace tavro::ui {

// ImGui sizes auto-fitting windows over the first frames, so they follow each other at once.
inline constexpr int kSettlingFrames = 5;
// Frames after input: a click that was pressed and released between two frames makes its
// widget active in the first, acts in the second (its release), and what it changed shows in
// the third.
inline constexpr int kFramesAfterInput = 3;
// A window that appears is measured in a hidden frame and shown in the next one, which must
// follow without waiting for input; bounded, so nothing keeps the loop spinning.
inline constexpr int kMaxSettlingFrames = 8;

struct FrameSchedule {
  // Frames to draw without waiting for an event or a deadline.
  int frames_owed = kSettlingFrames;
  // Frames in a row after which a window was still appearing or measured hidden.
  int settling_frames = 0;
  // The last frame asked for the keyboard: the next batch's keys wait for the frame after.
  bool keys_wait = false;
};

// What a frame just drawn leaves for the next one.
struct FrameAftermath {
  bool characters_missing = false;  // a text drew characters that the atlas lacks
  bool keyboard_focus_asked = false;
  bool windows_settling = false;
};

// A wake-up, or an event held back for the next frame.
void owe_frame(FrameSchedule& schedule);
void owe_frames_after_input(FrameSchedule& schedule);
void frame_drawn(FrameSchedule& schedule, const FrameAftermath& aftermath);

// Until when the loop waits for the next event: not at all while frames are owed; without
// a deadline (none), until one comes.
std::optional<Instant> wait_until(const FrameSchedule& schedule, std::optional<Instant> deadline, Instant now);
// Whether a frame is drawn once the events have been taken.
bool frame_runs(const FrameSchedule& schedule, std::optional<Instant> deadline, Instant now);

}  // namespace tavro::ui
