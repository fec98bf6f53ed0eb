#include "ui/shell/repaint.h"

#include <SDL.h>

namespace tavro::ui {

void WakeUp::wake() {
  if (pending_.exchange(true)) return;
  std::lock_guard lock(mutex_);
  if (!open_) return;
  SDL_Event event{};
  event.type = event_type_;
  if (SDL_PushEvent(&event) != 1) pending_.store(false);
}

void WakeUp::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

RepaintCallback make_repaint_callback(std::shared_ptr<WakeUp> wake_up) {
  return [wake_up = std::move(wake_up)] { wake_up->wake(); };
}

}  // namespace tavro::ui
