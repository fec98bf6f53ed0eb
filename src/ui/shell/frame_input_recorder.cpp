#include "ui/shell/frame_input_recorder.h"

#include <cfloat>
#include <utility>

#include "ui/decide/input_mapping.h"

namespace tavro::ui {
namespace {

std::optional<PointerButton> pointer_button(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return PointerButton::Primary;
    case SDL_BUTTON_RIGHT: return PointerButton::Secondary;
    case SDL_BUTTON_MIDDLE: return PointerButton::Middle;
    case SDL_BUTTON_X1: return PointerButton::Extra1;
    case SDL_BUTTON_X2: return PointerButton::Extra2;
    default: return std::nullopt;
  }
}

// The toolkit's index of the button, as its window-system back-end counts them.
std::optional<std::size_t> toolkit_button(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return std::nullopt;
  }
}

ImVec2 point(std::int32_t x, std::int32_t y) { return ImVec2(static_cast<float>(x), static_cast<float>(y)); }

}  // namespace

ModifierState modifiers_of(std::uint16_t sdl_mod) {
  return {.alt = (sdl_mod & KMOD_ALT) != 0,
          .ctrl = (sdl_mod & KMOD_CTRL) != 0,
          .shift = (sdl_mod & KMOD_SHIFT) != 0,
          .command = (sdl_mod & KMOD_GUI) != 0,
          .mac_command = false};
}

void FrameInputRecorder::record(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION: pointer_ = point(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointer_ = point(event.button.x, event.button.y);
      if (auto index = toolkit_button(event.button.button)) buttons_down_[*index] = event.type == SDL_MOUSEBUTTONDOWN;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_LEAVE) pointer_ = ImVec2(-FLT_MAX, -FLT_MAX);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) buttons_down_ = {};
      break;
    default: break;
  }
  switch (event.type) {
    case SDL_MOUSEMOTION:
      input_.events.push_back({FrameEvent::PointerMoved{point(event.motion.x, event.motion.y)}});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (std::optional<PointerButton> button = pointer_button(event.button.button)) {
        input_.events.push_back({FrameEvent::Button{*button, event.type == SDL_MOUSEBUTTONDOWN,
                                                    point(event.button.x, event.button.y), input_.modifiers}});
      }
      break;
    case SDL_MOUSEWHEEL: {
      // SDL reports notches (lines), its precise value included; a flipped wheel gives
      // the opposite sign.
      float lines = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) lines = -lines;
      input_.events.push_back(
          {FrameEvent::Wheel{wheel_delta(lines, WheelUnit::Lines), point(event.wheel.mouseX, event.wheel.mouseY)}});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      input_.modifiers = modifiers_of(event.key.keysym.mod);
      input_.events.push_back(
          {FrameEvent::Key{event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0, input_.modifiers}});
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Whatever was held is let go with the focus; the keys' own releases may never come.
        input_.modifiers = {};
        input_.events.push_back({FrameEvent::FocusLost{}});
      }
      break;
    default: break;
  }
}

FrameInput FrameInputRecorder::take() {
  FrameInput taken = std::exchange(input_, FrameInput{});
  input_.modifiers = taken.modifiers;
  return taken;
}

}  // namespace tavro::ui
