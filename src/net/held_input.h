#pragma once
// What a partner's input holds down on this desktop. A held key is repeated by the desktop
// itself, so a repeated press of it is not passed on (it would double the repeat rate); the
// partner sends each press and release more than once, so a press of what is down and a
// release of what is up are its copies and are not passed on either. Whatever is still down
// when the session ends, input is switched off or the partner falls silent is released.
#include <array>
#include <cstdint>
#include <vector>

#include "net/input_event.h"

namespace tavro::net {

class HeldInput {
 public:
  // Whether the event goes to the desktop (moves and wheel steps always do); notes what it
  // presses and releases.
  bool admit(const InputEvent& event);
  // The releases of everything held (keys in the reverse order of their presses), which is
  // then forgotten.
  std::vector<InputEvent> release_all();
  bool empty() const;

 private:
  std::vector<std::uint16_t> keys_;
  std::array<bool, 3> buttons_{};  // by MouseButton
};

}  // namespace tavro::net
