#pragma once
// Which of the window system's events go into one frame. Dear ImGui 1.86 sees only where the
// pointer is and which keys and buttons are down as a frame starts, so an event that would
// change what an earlier event of the batch meant waits for the next frame: a key event after a
// key press (Ctrl+A: the a, then the release of Ctrl), keys after a click (a text box takes them
// only from the frame after the click that made it active) or after a frame that asked for the
// keyboard, any pointer event after a button's press or release (a drag's first move would
// carry the press away from where it was made), and a button's press or release after a move
// (a drag's last move would come with its release, when nothing is held any more).
#include <SDL_events.h>

namespace tavro::ui {

class EventBatch {
 public:
  // keys_wait: the frame before asked for the keyboard, which a text box takes only in the next.
  explicit EventBatch(bool keys_wait) : keys_wait_(keys_wait) {}

  // Whether the event waits for the next frame; when not, it joins this one.
  bool waits(const SDL_Event& event);

 private:
  bool keys_wait_;
  bool key_pressed_ = false;
  bool clicked_ = false;
  bool moved_ = false;
};

}  // namespace tavro::ui
