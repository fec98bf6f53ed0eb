#pragma once
// Text widths for the fitting tests: a fixed width a character, whatever its UTF-8 length.
#include <string_view>

namespace tavro::ui {

inline float character_count(std::string_view text) {
  float count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1.0f : 0.0f;
  return count;
}

}  // namespace tavro::ui
