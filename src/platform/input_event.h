#pragma once
// One remote-control action as the session carries it and the local desktop receives it.
#include <cstdint>
#include <variant>

namespace tavro::platform {

struct InputEvent {
  // Absolute position as fractions of the shared picture; may lie outside 0 to 1.
  struct PointerMove {
    float x = 0;
    float y = 0;
    friend bool operator==(const PointerMove&, const PointerMove&) = default;
  };
  // 0 left, 1 right, any other value middle.
  struct Button {
    std::uint8_t button = 0;
    bool pressed = false;
    friend bool operator==(const Button&, const Button&) = default;
  };
  // Vertical wheel in Windows units, 120 a notch, positive away from the user.
  struct Wheel {
    std::int16_t delta = 0;
    friend bool operator==(const Wheel&, const Wheel&) = default;
  };
  // A Windows virtual-key code.
  struct Key {
    std::uint16_t vk = 0;
    bool pressed = false;
    friend bool operator==(const Key&, const Key&) = default;
  };

  std::variant<PointerMove, Button, Wheel, Key> action;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

enum class MouseButton { Left, Right, Middle };
MouseButton mouse_button(const InputEvent::Button& button);

}  // namespace tavro::platform
