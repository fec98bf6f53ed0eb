#include "net/held_input.h"

#include <algorithm>
#include <ranges>

namespace tavro::net {
namespace {

// The wire's numbers of MouseButton's left, right and middle.
constexpr std::array<std::uint8_t, 3> kButtonNumbers{0, 1, 2};

}  // namespace

bool HeldInput::admit(const InputEvent& event) {
  if (const auto* key = std::get_if<InputEvent::Key>(&event.action)) {
    auto held = std::ranges::find(keys_, key->vk);
    if (key->pressed == (held != keys_.end())) return false;
    if (key->pressed) {
      keys_.push_back(key->vk);
    } else {
      keys_.erase(held);
    }
  } else if (const auto* button = std::get_if<InputEvent::Button>(&event.action)) {
    bool& down = buttons_[static_cast<std::size_t>(mouse_button(*button))];
    if (button->pressed == down) return false;
    down = button->pressed;
  }
  return true;
}

std::vector<InputEvent> HeldInput::release_all() {
  std::vector<InputEvent> releases;
  for (std::uint16_t vk : keys_ | std::views::reverse) releases.push_back({InputEvent::Key{vk, false}});
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i]) releases.push_back({InputEvent::Button{kButtonNumbers[i], false}});
  }
  keys_.clear();
  buttons_ = {};
  return releases;
}

bool HeldInput::empty() const { return keys_.empty() && std::ranges::none_of(buttons_, std::identity{}); }

}  // namespace tavro::net
