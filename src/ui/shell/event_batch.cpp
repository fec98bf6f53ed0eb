#include "ui/shell/event_batch.h"

namespace tavro::ui {

bool EventBatch::waits(const SDL_Event& event) {
  bool key = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP;
  bool typed = key || event.type == SDL_TEXTINPUT;
  bool button = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
  bool pointer = button || event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
  if ((key && key_pressed_) || (typed && (clicked_ || keys_wait_)) || (pointer && clicked_) || (button && moved_)) {
    return true;
  }
  key_pressed_ = key_pressed_ || event.type == SDL_KEYDOWN;
  clicked_ = clicked_ || button;
  moved_ = moved_ || event.type == SDL_MOUSEMOTION;
  return false;
}

}  // namespace tavro::ui
