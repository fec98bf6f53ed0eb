#include "os/message_box.h"

#include <SDL.h>

namespace tavro::os {

void show_error_box(const std::string& caption, const std::string& text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

}  // namespace tavro::os
