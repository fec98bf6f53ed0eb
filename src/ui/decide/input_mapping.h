#pragma once
// The remote view's input mapping: a frame's recorded events, where the picture, the remote
// bar and TAVRO's own windows are and whether a text box has the keyboard, turned into the input
// events the partner gets. Only what was sent down is ever sent up, and whatever was sent down
// is released when a text box has or takes the keyboard, when the window loses the focus or
// when no picture shows. A press on TAVRO's own things stays TAVRO's until its release.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "net/input_event.h"
#include "ui/decide/frame_input.h"
#include "ui/decide/screen_rect.h"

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

// The buttons pressed on TAVRO's own things (a window, the bar, the chat panel and its edge) and
// not yet released, primary, secondary, middle: until then the mouse is TAVRO's.
using ButtonsHeldHere = std::array<bool, 3>;

// What the partner has been told so far, and which buttons TAVRO keeps.
struct ForwardedInput {
  std::optional<ImVec2> last_pointer;
  ModifierState last_modifiers;  // only alt, ctrl and shift are ever compared
  HeldDown held_down;
  ButtonsHeldHere held_here{};
};

struct RemoteViewGeometry {
  std::optional<ScreenRect> picture;     // none while no picture shows or it is under one point
  std::optional<ScreenRect> bar;         // over it nothing is pressed, moved or turned
  bool hovered = false;                  // the pointer is over the view, no other window above it
  bool focused = false;                  // a text box had the keyboard at the frame's start or has it now
  std::optional<ScreenRect> panel;       // the view's own area (none: the whole window); beyond it is TAVRO's
  std::vector<ScreenRect> windows_over;  // TAVRO's windows over the view, where they showed
  bool mouse_held_elsewhere = false;     // another of TAVRO's items holds the mouse (a drag under way)
};

enum class PressGoes {
  ToPartner,  // over the picture with nothing of TAVRO over it or holding the mouse
  Here,       // TAVRO's: the mouse stays TAVRO's until the button's release
  Nowhere,    // the bands beside the picture: nothing is sent, nothing is held
};

// Where a press at p goes; held_here: a button of TAVRO's own is still down.
PressGoes press_goes(const RemoteViewGeometry& view, ImVec2 p, bool held_here);

// Whether the pointer's move to p goes to the partner (also when it did not move).
bool move_goes_out(const RemoteViewGeometry& view, ImVec2 p, bool held_here);

struct MappedInput {
  std::vector<net::InputEvent> events;  // in the order they go out
  ForwardedInput forwarded;
};

MappedInput map_frame_input(const FrameInput& input, const RemoteViewGeometry& view, ForwardedInput forwarded);

// Sends the changes of Shift, Ctrl and Alt (in that order) since last_modifiers, and keeps m.
void sync_modifier_keys(ForwardedInput& forwarded, const ModifierState& m, std::vector<net::InputEvent>& out);

}  // namespace tavro::ui
