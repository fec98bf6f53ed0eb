#pragma once
// The logical keys the remote view forwards, by SDL keycode, with their Windows virtual-key
// codes. Shift, Ctrl and Alt are not among them: their state goes out with the keys it changes.
#include <cstdint>
#include <optional>

namespace tavro::ui {

inline constexpr std::uint16_t kShiftVirtualKey = 0x10;
inline constexpr std::uint16_t kCtrlVirtualKey = 0x11;
inline constexpr std::uint16_t kAltVirtualKey = 0x12;

// None for every key outside the table (copy, paste, keypad keys, F13 and above, letters
// with accents, ...).
std::optional<std::uint16_t> virtual_key_for(std::int32_t sdl_keycode);

}  // namespace tavro::ui
