#include "platform/virtual_keys.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace tavro::platform {
namespace {

struct KeyRow {
  std::uint16_t vk;
  std::uint32_t keysym;
};

// Letters, digits and F1 to F12 run in blocks and are computed below.
constexpr std::array kKeyRows{
    KeyRow{0x08, XK_BackSpace},   KeyRow{0x09, XK_Tab},       KeyRow{0x0D, XK_Return},
    KeyRow{0x10, XK_Shift_L},     KeyRow{0x11, XK_Control_L}, KeyRow{0x12, XK_Alt_L},
    KeyRow{0x1B, XK_Escape},      KeyRow{0x20, XK_space},     KeyRow{0x21, XK_Prior},
    KeyRow{0x22, XK_Next},        KeyRow{0x23, XK_End},       KeyRow{0x24, XK_Home},
    KeyRow{0x25, XK_Left},        KeyRow{0x26, XK_Up},        KeyRow{0x27, XK_Right},
    KeyRow{0x28, XK_Down},        KeyRow{0x2D, XK_Insert},    KeyRow{0x2E, XK_Delete},
    KeyRow{0x5B, XK_Super_L},     KeyRow{0x5C, XK_Super_R},   KeyRow{0xBA, XK_semicolon},
    KeyRow{0xBB, XK_equal},       KeyRow{0xBC, XK_comma},     KeyRow{0xBD, XK_minus},
    KeyRow{0xBE, XK_period},      KeyRow{0xBF, XK_slash},     KeyRow{0xC0, XK_grave},
    KeyRow{0xDB, XK_bracketleft}, KeyRow{0xDC, XK_backslash}, KeyRow{0xDD, XK_bracketright},
    KeyRow{0xDE, XK_apostrophe},
};

const KeyRow* row_of(std::uint16_t vk) {
  auto row = std::ranges::find(kKeyRows, vk, &KeyRow::vk);
  return row == kKeyRows.end() ? nullptr : &*row;
}

}  // namespace

std::optional<std::uint32_t> keysym_for_virtual_key(std::uint16_t vk) {
  if (vk >= 0x30 && vk <= 0x39) return XK_0 + (vk - 0x30);
  // Lower-case letters: the shift state the partner sent decides the case.
  if (vk >= 0x41 && vk <= 0x5A) return XK_a + (vk - 0x41);
  if (vk >= 0x70 && vk <= 0x7B) return XK_F1 + (vk - 0x70);
  if (const KeyRow* row = row_of(vk)) return row->keysym;
  return std::nullopt;
}

}  // namespace tavro::platform
