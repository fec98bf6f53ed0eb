#pragma once
#include <cstdint>
#include <vector>

namespace tavro::ui {

// A picture as 8-bit RGBA, four bytes a pixel, rows from the top, no padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

}  // namespace tavro::ui
