#pragma once
// Records, from the window system's events, the input of one frame in its order (the events
// the window shell hands Dear ImGui between two frames).
#include <SDL_events.h>

#include <array>
#include <cstdint>
#include <optional>

#include "ui/decide/frame_input.h"

namespace tavro::ui {

ModifierState modifiers_of(std::uint16_t sdl_mod);

class FrameInputRecorder {
 public:
  // Notes the event when it is one the remote view reads.
  void record(const SDL_Event& event);
  // The input recorded since the last call; the next frame starts with the same modifiers.
  FrameInput take();
  // Where the pointer last was by the events, in window points; far outside once it left the
  // window; none before the first event.
  std::optional<ImVec2> pointer() const { return pointer_; }
  // Whether the toolkit's button (0 primary, 1 secondary, 2 middle) is down by the events; the
  // window system's own state is already past the events that wait for the next frame. Let go
  // with the window's focus.
  bool button_down(int toolkit_button) const { return buttons_down_.at(static_cast<std::size_t>(toolkit_button)); }
  static constexpr int kButtons = 3;

 private:
  FrameInput input_;
  std::optional<ImVec2> pointer_;
  std::array<bool, kButtons> buttons_down_{};
};

}  // namespace tavro::ui
