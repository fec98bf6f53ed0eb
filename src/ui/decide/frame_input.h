#pragma once
// The input of one frame as the window shell recorded it from the window system's events, in
// their order: Dear ImGui keeps only the state at the start of a frame (which keys are down,
// one pointer position, one wheel sum), which loses the order and the modifiers of each event.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tavro::ui {

// The modifier keys in the toolkit's order: alt, ctrl, shift and two command-key flags (the
// Windows or Super key, and the Mac command key, never set here).
struct ModifierState {
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool command = false;
  bool mac_command = false;
  friend bool operator==(const ModifierState&, const ModifierState&) = default;
};

enum class PointerButton { Primary, Secondary, Middle, Extra1, Extra2 };

struct FrameEvent {
  struct PointerMoved {
    ImVec2 position;
  };
  struct Button {
    PointerButton button = PointerButton::Primary;
    bool pressed = false;
    ImVec2 position;
    ModifierState modifiers;  // when it happened
  };
  // Vertical wheel in 120ths of a notch, positive away from the user.
  struct Wheel {
    float delta = 0;
    std::optional<ImVec2> position;
  };
  // A logical key by its SDL keycode.
  struct Key {
    std::int32_t keycode = 0;
    bool pressed = false;
    bool repeat = false;
    ModifierState modifiers;  // when it happened
  };
  struct FocusLost {};

  std::variant<PointerMoved, Button, Wheel, Key, FocusLost> event;
};

struct FrameInput {
  std::vector<FrameEvent> events;
  // The modifiers after the frame's last event.
  ModifierState modifiers;
};

}  // namespace tavro::ui
