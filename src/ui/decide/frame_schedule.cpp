#include "ui/decide/frame_schedule.h"

#include <algorithm>

namespace tavro::ui {
namespace {

void owe_frames(FrameSchedule& schedule, int frames) { schedule.frames_owed = std::max(schedule.frames_owed, frames); }

}  // namespace

void owe_frame(FrameSchedule& schedule) { owe_frames(schedule, 1); }

void owe_frames_after_input(FrameSchedule& schedule) { owe_frames(schedule, kFramesAfterInput); }

void frame_drawn(FrameSchedule& schedule, const FrameAftermath& aftermath) {
  if (schedule.frames_owed > 0) --schedule.frames_owed;
  // The next frame draws the characters once they are in the atlas.
  if (aftermath.characters_missing) owe_frame(schedule);
  schedule.keys_wait = aftermath.keyboard_focus_asked;
  if (schedule.keys_wait) owe_frame(schedule);
  schedule.settling_frames = aftermath.windows_settling ? schedule.settling_frames + 1 : 0;
  if (schedule.settling_frames > 0 && schedule.settling_frames <= kMaxSettlingFrames) owe_frame(schedule);
}

std::optional<Instant> wait_until(const FrameSchedule& schedule, std::optional<Instant> deadline, Instant now) {
  return schedule.frames_owed > 0 ? now : deadline;
}

bool frame_runs(const FrameSchedule& schedule, std::optional<Instant> deadline, Instant now) {
  return schedule.frames_owed > 0 || (deadline && *deadline <= now);
}

}  // namespace tavro::ui
