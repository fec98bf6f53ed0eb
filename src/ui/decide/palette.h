#pragma once
// The palette of every screen, as 0xRRGGBB.
#include <cstdint>

namespace tavro::ui::palette {

inline constexpr std::uint32_t kAccent = 0x1E6FD9;   // accent and links
inline constexpr std::uint32_t kCaption = 0x6B7888;  // captions and secondary text
inline constexpr std::uint32_t kHeading = 0x0B2A4A;  // headings and bars
inline constexpr std::uint32_t kBodyText = 0x1D2B3A;
inline constexpr std::uint32_t kGreen = 0x22A04B;   // ready, connected, running
inline constexpr std::uint32_t kOrange = 0xE88A10;  // in progress
inline constexpr std::uint32_t kRed = 0xD63B3B;     // failures and ending actions
inline constexpr std::uint32_t kBorder = 0xD5DDE8;
inline constexpr std::uint32_t kTextBox = 0xF7F9FC;
inline constexpr std::uint32_t kPanel = 0xEEF2F7;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

}  // namespace tavro::ui::palette
