#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavro::platform {

// A captured picture: red, green, blue a pixel, rows top-down, no row padding.
struct RgbFrame {
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
  std::size_t width = 0;          // at least 1
  std::size_t height = 0;         // at least 1
};

}  // namespace tavro::platform
