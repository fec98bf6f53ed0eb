#include "platform/virtual_keys.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace tavro::platform {
namespace {

struct KeyRow {
  std::uint16_t vk;
  std::uint32_t keysym;
  bool extended;
};

// Letters, digits and F1 to F12 run in blocks and are computed below.
constexpr std::array kKeyRows{
    KeyRow{0x08, XK_BackSpace, false},   KeyRow{0x09, XK_Tab, false},        KeyRow{0x0D, XK_Return, false},
    KeyRow{0x10, XK_Shift_L, false},     KeyRow{0x11, XK_Control_L, false},  KeyRow{0x12, XK_Alt_L, false},
    KeyRow{0x1B, XK_Escape, false},      KeyRow{0x20, XK_space, false},      KeyRow{0x21, XK_Prior, true},
    KeyRow{0x22, XK_Next, true},         KeyRow{0x23, XK_End, true},         KeyRow{0x24, XK_Home, true},
    KeyRow{0x25, XK_Left, true},         KeyRow{0x26, XK_Up, true},          KeyRow{0x27, XK_Right, true},
    KeyRow{0x28, XK_Down, true},         KeyRow{0x2D, XK_Insert, true},      KeyRow{0x2E, XK_Delete, true},
    KeyRow{0x5B, XK_Super_L, true},      KeyRow{0x5C, XK_Super_R, true},     KeyRow{0xBA, XK_semicolon, false},
    KeyRow{0xBB, XK_equal, false},       KeyRow{0xBC, XK_comma, false},      KeyRow{0xBD, XK_minus, false},
    KeyRow{0xBE, XK_period, false},      KeyRow{0xBF, XK_slash, false},      KeyRow{0xC0, XK_grave, false},
    KeyRow{0xDB, XK_bracketleft, false}, KeyRow{0xDC, XK_backslash, false},  KeyRow{0xDD, XK_bracketright, false},
    KeyRow{0xDE, XK_apostrophe, false},
};

const KeyRow* row_of(std::uint16_t vk) {
  auto row = std::ranges::find(kKeyRows, vk, &KeyRow::vk);
  return row == kKeyRows.end() ? nullptr : &*row;
}

}  // namespace

bool is_extended_key(std::uint16_t vk) {
  const KeyRow* row = row_of(vk);
  return row != nullptr && row->extended;
}

std::optional<std::uint32_t> keysym_for_virtual_key(std::uint16_t vk) {
  if (vk >= 0x30 && vk <= 0x39) return XK_0 + (vk - 0x30);
  // Lower-case letters: the shift state the partner sent decides the case.
  if (vk >= 0x41 && vk <= 0x5A) return XK_a + (vk - 0x41);
  if (vk >= 0x70 && vk <= 0x7B) return XK_F1 + (vk - 0x70);
  if (const KeyRow* row = row_of(vk)) return row->keysym;
  return std::nullopt;
}

}  // namespace tavro::platform
