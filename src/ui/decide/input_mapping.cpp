#include "ui/decide/input_mapping.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ranges>

#include "ui/decide/virtual_key_table.h"

namespace tavro::ui {
namespace {

using net::InputEvent;

constexpr float kWheelBound = 3000.0f;

// The button's number on the wire; none for the two extra buttons, which are not forwarded.
std::optional<std::uint8_t> wire_button(PointerButton button) {
  switch (button) {
    case PointerButton::Primary: return 0;
    case PointerButton::Secondary: return 1;
    case PointerButton::Middle: return 2;
    case PointerButton::Extra1:
    case PointerButton::Extra2: return std::nullopt;
  }
  return std::nullopt;
}

void send_modifier(bool was, bool now, std::uint16_t vk, std::vector<InputEvent>& out) {
  if (was != now) out.push_back({InputEvent::Key{vk, now}});
}

// Keys in the reverse order of their presses, then the buttons, then Shift, Ctrl and Alt.
void release_everything(ForwardedInput& forwarded, std::vector<InputEvent>& out) {
  HeldDown& held = forwarded.held_down;
  for (std::uint16_t vk : held.keys | std::views::reverse) out.push_back({InputEvent::Key{vk, false}});
  for (std::size_t i = 0; i < held.buttons.size(); ++i) {
    if (held.buttons[i]) out.push_back({InputEvent::Button{static_cast<std::uint8_t>(i), false}});
  }
  held = {};
  sync_modifier_keys(forwarded, ModifierState{}, out);
}

// Over something of TAVRO's own: beyond the view's area, the bar or one of the windows over the
// view. The area ends before its right and bottom edges, where the next panel's first points lie.
bool over_tavro(const RemoteViewGeometry& view, ImVec2 p) {
  if (view.panel) {
    const ScreenRect& area = *view.panel;
    if (p.x < area.min.x || p.y < area.min.y || p.x >= area.max.x || p.y >= area.max.y) return true;
  }
  if (view.bar && view.bar->contains(p)) return true;
  return std::ranges::any_of(view.windows_over, [p](const ScreenRect& window) { return window.contains(p); });
}

bool any_held(const ButtonsHeldHere& held) { return std::ranges::any_of(held, std::identity{}); }

class Mapper {
 public:
  Mapper(const RemoteViewGeometry& view, ForwardedInput& forwarded, std::vector<InputEvent>& out)
      : view_(view), picture_(*view.picture), forwarded_(forwarded), out_(out) {}

  void operator()(const FrameEvent::PointerMoved& moved) {
    ImVec2 p = moved.position;
    if (!move_goes_out(view_, p, any_held(forwarded_.held_here))) return;
    if (forwarded_.last_pointer && forwarded_.last_pointer->x == p.x && forwarded_.last_pointer->y == p.y) return;
    forwarded_.last_pointer = p;
    out_.push_back(move_to(p));
  }

  void operator()(const FrameEvent::Button& event) {
    std::optional<std::uint8_t> number = wire_button(event.button);
    if (!number) return;
    bool& held = forwarded_.held_down.buttons[*number];
    bool& held_here = forwarded_.held_here[*number];
    if (event.pressed) {
      switch (press_goes(view_, event.position, any_held(forwarded_.held_here))) {
        case PressGoes::Here: held_here = true; return;
        case PressGoes::Nowhere: return;
        case PressGoes::ToPartner: break;
      }
      if (!view_.focused) sync_modifier_keys(forwarded_, event.modifiers, out_);
    } else if (held_here) {
      held_here = false;  // the end of a press that stayed here
      return;
    } else if (!held) {
      return;  // its press was not forwarded
    }
    // A release outside the picture gives fractions outside 0 to 1; the partner bounds them.
    out_.push_back(move_to(event.position));
    out_.push_back({InputEvent::Button{*number, event.pressed}});
    held = event.pressed;
  }

  void operator()(const FrameEvent::Wheel& wheel) {
    if (!view_.hovered || (wheel.position && over_tavro(view_, *wheel.position))) return;
    if (std::optional<std::int16_t> value = wheel_value(wheel.delta)) out_.push_back({InputEvent::Wheel{*value}});
  }

  void operator()(const FrameEvent::Key& key) {
    if (view_.focused) return;
    std::optional<std::uint16_t> vk = virtual_key_for(key.keycode);
    if (!vk) return;
    std::vector<std::uint16_t>& keys = forwarded_.held_down.keys;
    auto held = std::ranges::find(keys, *vk);
    // A repeat of a key whose press was kept back, or a release of one, stays here too.
    if ((!key.pressed || key.repeat) && held == keys.end()) return;
    sync_modifier_keys(forwarded_, key.modifiers, out_);
    out_.push_back({InputEvent::Key{*vk, key.pressed}});
    if (!key.pressed) {
      keys.erase(held);
    } else if (held == keys.end()) {
      keys.push_back(*vk);
    }
  }

  void operator()(const FrameEvent::FocusLost&) {
    release_everything(forwarded_, out_);
    // The releases of what TAVRO held may go to another window now.
    forwarded_.held_here = {};
  }

 private:
  InputEvent move_to(ImVec2 p) const {
    return {
        InputEvent::PointerMove{(p.x - picture_.min.x) / picture_.width(), (p.y - picture_.min.y) / picture_.height()}};
  }

  const RemoteViewGeometry& view_;
  const ScreenRect& picture_;
  ForwardedInput& forwarded_;
  std::vector<InputEvent>& out_;
};

}  // namespace

float wheel_delta(float amount, WheelUnit unit) {
  switch (unit) {
    case WheelUnit::Points: return amount * 2.0f;
    case WheelUnit::Lines: return amount * 120.0f;
    case WheelUnit::Pages: return amount * 360.0f;
  }
  return 0.0f;
}

PressGoes press_goes(const RemoteViewGeometry& view, ImVec2 p, bool held_here) {
  // A drag that began on TAVRO's own things stays theirs until its release.
  if (held_here || view.mouse_held_elsewhere || over_tavro(view, p)) return PressGoes::Here;
  if (!view.picture || !view.picture->contains(p)) return PressGoes::Nowhere;
  return PressGoes::ToPartner;
}

bool move_goes_out(const RemoteViewGeometry& view, ImVec2 p, bool held_here) {
  return view.hovered && !held_here && !view.mouse_held_elsewhere && view.picture && view.picture->contains(p) &&
         !over_tavro(view, p);
}

std::optional<std::int16_t> wheel_value(float delta) {
  if (std::isnan(delta)) return std::nullopt;
  auto value = static_cast<std::int16_t>(std::trunc(std::clamp(delta, -kWheelBound, kWheelBound)));
  if (value == 0) return std::nullopt;
  return value;
}

void sync_modifier_keys(ForwardedInput& forwarded, const ModifierState& m, std::vector<InputEvent>& out) {
  const ModifierState& was = forwarded.last_modifiers;
  send_modifier(was.shift, m.shift, kShiftVirtualKey, out);
  send_modifier(was.ctrl, m.ctrl, kCtrlVirtualKey, out);
  send_modifier(was.alt, m.alt, kAltVirtualKey, out);
  forwarded.last_modifiers = m;
}

MappedInput map_frame_input(const FrameInput& input, const RemoteViewGeometry& view, ForwardedInput forwarded) {
  std::vector<InputEvent> out;
  bool usable = view.picture && view.picture->width() >= 1.0f && view.picture->height() >= 1.0f;
  if (!usable || view.focused) release_everything(forwarded, out);
  if (!usable) {
    // Nothing is looked at without a picture, the releases of TAVRO's presses neither.
    forwarded.held_here = {};
    return {std::move(out), std::move(forwarded)};
  }
  Mapper mapper(view, forwarded, out);
  for (const FrameEvent& event : input.events) std::visit(mapper, event.event);
  if (!view.focused) sync_modifier_keys(forwarded, input.modifiers, out);
  return {std::move(out), std::move(forwarded)};
}

}  // namespace tavro::ui
