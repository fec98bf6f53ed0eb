#pragma once
// Nearest-neighbour reduction of a captured 32-bit picture to the streamed RGB size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/rgb_frame.h"

namespace tavro::platform {

struct PictureSize {
  std::size_t width = 0;
  std::size_t height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size a w x h picture is reduced to so that it fits max_width x max_height: one scale for
// both sides in single precision, never enlarged, each side at least 1.
PictureSize scaled_size(std::size_t width, std::size_t height, std::size_t max_width, std::size_t max_height);

// Pixels of 4 bytes (blue, green, red, ignored), rows top-down, row_bytes apart (0: width * 4).
// None when a side is 0 or the pixels are too few for the sizes.
std::optional<RgbFrame> downscale_bgra_to_rgb(std::span<const std::uint8_t> pixels, std::size_t width,
                                              std::size_t height, std::size_t max_width, std::size_t max_height,
                                              std::size_t row_bytes = 0);

}  // namespace tavro::platform
