#include "os/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace tavro::os {

void show_error_box(const std::string& caption, const std::string& text) {
  // The text is already in the log; stderr says only why no one saw it.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) != 0)
    std::fprintf(stderr, "The error box could not be shown: %s\n", SDL_GetError());
}

}  // namespace tavro::os
