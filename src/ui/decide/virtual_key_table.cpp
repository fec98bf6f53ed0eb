#include "ui/decide/virtual_key_table.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <array>

namespace tavro::ui {
namespace {

struct KeyRow {
  SDL_Keycode keycode;
  std::uint16_t vk;
};

// Digits, letters and F1 to F12 run in blocks and are computed below.
constexpr std::array kKeyRows{
    KeyRow{SDLK_DOWN, 0x28},        KeyRow{SDLK_LEFT, 0x25},         KeyRow{SDLK_RIGHT, 0x27},
    KeyRow{SDLK_UP, 0x26},          KeyRow{SDLK_ESCAPE, 0x1B},       KeyRow{SDLK_TAB, 0x09},
    KeyRow{SDLK_BACKSPACE, 0x08},   KeyRow{SDLK_RETURN, 0x0D},       KeyRow{SDLK_SPACE, 0x20},
    KeyRow{SDLK_INSERT, 0x2D},      KeyRow{SDLK_DELETE, 0x2E},       KeyRow{SDLK_HOME, 0x24},
    KeyRow{SDLK_END, 0x23},         KeyRow{SDLK_PAGEUP, 0x21},       KeyRow{SDLK_PAGEDOWN, 0x22},
    KeyRow{SDLK_COMMA, 0xBC},       KeyRow{SDLK_BACKSLASH, 0xDC},    KeyRow{SDLK_SLASH, 0xBF},
    KeyRow{SDLK_LEFTBRACKET, 0xDB}, KeyRow{SDLK_RIGHTBRACKET, 0xDD}, KeyRow{SDLK_BACKQUOTE, 0xC0},
    KeyRow{SDLK_MINUS, 0xBD},       KeyRow{SDLK_PERIOD, 0xBE},       KeyRow{SDLK_EQUALS, 0xBB},
    KeyRow{SDLK_SEMICOLON, 0xBA},   KeyRow{SDLK_QUOTE, 0xDE},
};

}  // namespace

std::optional<std::uint16_t> virtual_key_for(std::int32_t sdl_keycode) {
  if (sdl_keycode >= SDLK_0 && sdl_keycode <= SDLK_9) return static_cast<std::uint16_t>(0x30 + (sdl_keycode - SDLK_0));
  if (sdl_keycode >= SDLK_a && sdl_keycode <= SDLK_z) return static_cast<std::uint16_t>(0x41 + (sdl_keycode - SDLK_a));
  if (sdl_keycode >= SDLK_F1 && sdl_keycode <= SDLK_F12)
    return static_cast<std::uint16_t>(0x70 + (sdl_keycode - SDLK_F1));
  auto row = std::ranges::find(kKeyRows, sdl_keycode, &KeyRow::keycode);
  if (row == kKeyRows.end()) return std::nullopt;
  return row->vk;
}

}  // namespace tavro::ui
