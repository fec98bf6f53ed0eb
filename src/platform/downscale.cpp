#include "platform/downscale.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace tavro::platform {
namespace {

std::size_t scaled_side(std::size_t side, float scale) {
  auto scaled = static_cast<std::size_t>(static_cast<float>(side) * scale);
  return std::max<std::size_t>(scaled, 1);
}

}  // namespace

PictureSize scaled_size(std::size_t width, std::size_t height, std::size_t max_width, std::size_t max_height) {
  float scale = std::min(static_cast<float>(max_width) / static_cast<float>(width),
                         static_cast<float>(max_height) / static_cast<float>(height));
  scale = std::min(scale, 1.0f);
  return {scaled_side(width, scale), scaled_side(height, scale)};
}

std::optional<RgbFrame> downscale_bgra_to_rgb(std::span<const std::uint8_t> pixels, std::size_t width,
                                              std::size_t height, std::size_t max_width, std::size_t max_height,
                                              std::size_t row_bytes) {
  if (width == 0 || height == 0) return std::nullopt;
  if (row_bytes == 0) row_bytes = width * 4;
  if (row_bytes < width * 4 || pixels.size() < row_bytes * (height - 1) + width * 4) return std::nullopt;

  PictureSize out = scaled_size(width, height, max_width, max_height);
  RgbFrame frame{.rgb = std::vector<std::uint8_t>(out.width * out.height * 3), .width = out.width, .height = out.height};

  // Source byte offsets of the output columns, the same for every row.
  std::vector<std::uint32_t> column_offsets(out.width);
  for (std::size_t x = 0; x < out.width; ++x) column_offsets[x] = static_cast<std::uint32_t>((x * width) / out.width * 4);

  // Each pixel is read as one 32-bit word and written as 4 bytes of which the 4th is
  // overwritten by the next pixel; the picture's very last pixel is written byte by byte.
  std::uint8_t* target = frame.rgb.data();
  std::uint8_t* last_pixel = target + frame.rgb.size() - 3;
  for (std::size_t y = 0; y < out.height; ++y) {
    const std::uint8_t* row = pixels.data() + (y * height) / out.height * row_bytes;
    for (std::uint32_t offset : column_offsets) {
      std::uint32_t bgrx;
      std::memcpy(&bgrx, row + offset, 4);
      if (target == last_pixel) {
        target[0] = static_cast<std::uint8_t>(bgrx >> 16);
        target[1] = static_cast<std::uint8_t>(bgrx >> 8);
        target[2] = static_cast<std::uint8_t>(bgrx);
        break;
      }
      // Little-endian B G R X becomes R G B and a spare byte.
      std::uint32_t rgb = std::byteswap(bgrx) >> 8;
      std::memcpy(target, &rgb, 4);
      target += 3;
    }
  }
  return frame;
}

}  // namespace tavro::platform
