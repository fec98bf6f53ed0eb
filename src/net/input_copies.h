#pragma once
// The copies of the supporter's key and button events. A datagram lost on the way drops a
// character (a press) or leaves a key repeating or a button held on the partner's desktop (a
// release), so each press goes out three times, each release three times and again over the
// next seconds; the partner applies the first copy that arrives. Moves (each holds the whole
// position) and wheel steps (they add up) go once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/clock.h"
#include "net/input_event.h"

namespace tavro::net {

class InputCopies {
 public:
  // What goes out now for an event made now, in this order: the early copies still owed of
  // earlier events, so that no event overtakes an earlier one whichever copy comes through;
  // before a new press, the release of a modifier once more while it has copies owed; then the
  // event itself. Copies of the same key or button stop with it.
  std::vector<InputEvent> send(const InputEvent& event, Instant now);

  // The copies that have fallen due by now, in the order their events were made.
  std::vector<InputEvent> due(Instant now);

  // Whether a key or button is down as sent.
  bool holds_down() const;

 private:
  struct Control {
    bool button = false;
    std::uint16_t code = 0;  // the virtual-key code, or the MouseButton
    friend bool operator==(const Control&, const Control&) = default;
  };
  // The last event of one key or button and its copies.
  struct Copies {
    Control control;
    InputEvent event;
    bool down = false;
    Instant made;
    std::size_t count = 0;  // copies after the first send
    std::size_t sent = 0;   // of those, sent so far
  };

  // Drops what is up and has no copies left.
  void forget_done();

  std::vector<Copies> controls_;  // by their last event, oldest first
};

}  // namespace tavro::net
