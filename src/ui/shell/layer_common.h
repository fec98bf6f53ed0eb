#pragma once
// Helpers shared by the drawing layers.
#include <SDL.h>

#include <string>
#include <string_view>

#include "ui/shell/image.h"

namespace tavro::ui {

// What shows where no panel paints: the panel ground.
inline constexpr SDL_Color kClearColour{0xEE, 0xF2, 0xF7, 0xFF};

// "{what}: {SDL's last error}".
inline std::string sdl_failure(std::string_view what) { return std::string(what) + ": " + SDL_GetError(); }

// A window picture is opaque, whatever alpha the back buffer keeps.
inline void make_opaque(RgbaImage& image) {
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
}

}  // namespace tavro::ui
