#include "platform/input_event.h"

namespace tavro::platform {

MouseButton mouse_button(const InputEvent::Button& button) {
  if (button.button == 0) return MouseButton::Left;
  if (button.button == 1) return MouseButton::Right;
  return MouseButton::Middle;
}

}  // namespace tavro::platform
