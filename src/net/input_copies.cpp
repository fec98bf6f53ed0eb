#include "net/input_copies.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "net/constants.h"

namespace tavro::net {
namespace {

constexpr std::size_t kReleaseCopies = kEarlyInputCopies + std::size(kLateReleaseCopiesAfter);

// When copy i (from 0) of an event goes, after the event.
std::chrono::milliseconds copy_after(std::size_t i) {
  if (i < kEarlyInputCopies) return kInputCopySpacing * static_cast<int>(i + 1);
  return kLateReleaseCopiesAfter[i - kEarlyInputCopies];
}

// Shift, Ctrl, Alt and the Windows keys, either side: what they hold changes the keys and
// clicks after them.
bool is_modifier(std::uint16_t vk) {
  return (vk >= 0x10 && vk <= 0x12) || vk == 0x5B || vk == 0x5C || (vk >= 0xA0 && vk <= 0xA5);
}

}  // namespace

std::vector<InputEvent> InputCopies::send(const InputEvent& event, Instant now) {
  std::optional<Control> control;
  bool pressed = false;
  if (const auto* key = std::get_if<InputEvent::Key>(&event.action)) {
    control = Control{false, key->vk};
    pressed = key->pressed;
  } else if (const auto* button = std::get_if<InputEvent::Button>(&event.action)) {
    control = Control{true, static_cast<std::uint16_t>(mouse_button(*button))};
    pressed = button->pressed;
  }
  auto last = control ? std::ranges::find(controls_, *control, &Copies::control) : controls_.end();
  bool was_down = last != controls_.end() && last->down;

  bool new_press = control && pressed && !was_down;
  std::vector<InputEvent> out;
  for (Copies& copies : controls_) {
    bool early_owed = copies.sent < std::min(kEarlyInputCopies, copies.count);
    for (; copies.sent < std::min(kEarlyInputCopies, copies.count); ++copies.sent) out.push_back(copies.event);
    // A new press of another key or button goes after the release of a modifier once more
    // while that release still has copies owed: should all before have been lost, the press
    // still comes out as made, not as a Ctrl or Shift one.
    bool released_modifier = !copies.down && !copies.control.button && is_modifier(copies.control.code);
    if (new_press && copies.control != *control && released_modifier && !early_owed && copies.sent < copies.count) {
      out.push_back(copies.event);
    }
  }
  out.push_back(event);

  if (control) {
    if (last != controls_.end()) controls_.erase(last);
    // A press of a key that is down already is the sender's own repeat, which the partner
    // leaves to its desktop: one send is enough.
    std::size_t count = !pressed ? kReleaseCopies : was_down ? 0 : kEarlyInputCopies;
    controls_.push_back({*control, event, pressed, now, count, 0});
  }
  forget_done();
  return out;
}

std::vector<InputEvent> InputCopies::due(Instant now) {
  std::vector<InputEvent> out;
  for (Copies& copies : controls_) {
    for (; copies.sent < copies.count && copies.made + copy_after(copies.sent) <= now; ++copies.sent) {
      out.push_back(copies.event);
    }
  }
  forget_done();
  return out;
}

bool InputCopies::holds_down() const { return std::ranges::any_of(controls_, &Copies::down); }

void InputCopies::forget_done() {
  std::erase_if(controls_, [](const Copies& copies) { return !copies.down && copies.sent == copies.count; });
}

}  // namespace tavro::net
