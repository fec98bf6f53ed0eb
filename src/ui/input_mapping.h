#pragma once
// The remote view's input mapping: a frame's recorded events, where the picture and the remote
// bar are and whether a text box has the keyboard, turned into the input events the partner
// gets. Only what was sent down is ever sent up, and whatever was sent down is released when a
// text box has or takes the keyboard, when the window loses the focus or when no picture shows.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/input_event.h"
#include "ui/frame_input.h"
#include "ui/screen_rect.h"

namespace tavro::ui {

// Wheel amounts as the toolkit reports them, in its units.
enum class WheelUnit { Points, Lines, Pages };

// The amount in 120ths of a notch (the Windows wheel unit).
float wheel_delta(float amount, WheelUnit unit);

// The wheel value sent: bounded to -3000..3000, cut toward zero; none for 0.
std::optional<std::int16_t> wheel_value(float delta);

// The keys and buttons the partner was sent as pressed and not yet released.
struct HeldDown {
  std::vector<std::uint16_t> keys;  // in the order of their presses
  std::array<bool, 3> buttons{};    // primary, secondary, middle
  friend bool operator==(const HeldDown&, const HeldDown&) = default;
};

// What the partner has been told so far.
struct ForwardedInput {
  std::optional<ImVec2> last_pointer;
  ModifierState last_modifiers;  // only alt, ctrl and shift are ever compared
  HeldDown held_down;
};

struct RemoteViewGeometry {
  std::optional<ScreenRect> picture;  // none while no picture shows or it is under one point
  std::optional<ScreenRect> bar;      // over it nothing is pressed, moved or turned
  bool hovered = false;               // the pointer is over the view, no other window above it
  bool focused = false;               // a text box had the keyboard at the frame's start or has it now
};

struct MappedInput {
  std::vector<net::InputEvent> events;  // in the order they go out
  ForwardedInput forwarded;
};

MappedInput map_frame_input(const FrameInput& input, const RemoteViewGeometry& view, ForwardedInput forwarded);

// Sends the changes of Shift, Ctrl and Alt (in that order) since last_modifiers, and keeps m.
void sync_modifier_keys(ForwardedInput& forwarded, const ModifierState& m, std::vector<net::InputEvent>& out);

}  // namespace tavro::ui
