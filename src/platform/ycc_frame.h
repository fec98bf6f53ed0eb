#pragma once
// A picture as JPEG's YCbCr planes with 4:2:0 chroma, made exactly as libjpeg makes them from
// 8-bit RGB: its fixed-point conversion, its average of each 2x2 block with the alternating
// bias, and its edges (the last column and row repeated out to whole 16x16 blocks). Encoded
// raw, such planes give the bytes the RGB picture gives.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rgb_frame.h"

namespace tavro::platform {

struct YccFrame {
  std::size_t width = 0;                // at least 1
  std::size_t height = 0;               // at least 1
  std::vector<std::uint8_t> luma;       // luma_stride() bytes a row, padded_rows() rows
  std::vector<std::uint8_t> blue_diff;  // Cb: chroma_stride() bytes a row, padded_rows() / 2 rows
  std::vector<std::uint8_t> red_diff;   // Cr: likewise
  // Chosen bytes of the RGB picture these planes stand for, in the order they were asked for.
  std::vector<std::uint8_t> rgb_samples;

  std::size_t luma_stride() const { return (width + 15) / 16 * 16; }
  std::size_t chroma_stride() const { return luma_stride() / 2; }
  std::size_t padded_rows() const { return (height + 15) / 16 * 16; }
  // Sets the size and the planes' lengths; what they hold is left to be written.
  void resize(std::size_t new_width, std::size_t new_height);
};

// libjpeg's conversion of one pixel (16 fraction bits; its rounding).
inline std::uint8_t jpeg_luma(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return static_cast<std::uint8_t>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
}
inline std::uint8_t jpeg_blue_diff(std::int32_t r, std::int32_t g, std::int32_t b) {
  return static_cast<std::uint8_t>((-11059 * r - 21709 * g + 32768 * b + (128 << 16) + 32767) >> 16);
}
inline std::uint8_t jpeg_red_diff(std::int32_t r, std::int32_t g, std::int32_t b) {
  return static_cast<std::uint8_t>((32768 * r - 27439 * g - 5329 * b + (128 << 16) + 32767) >> 16);
}
// libjpeg's average of four samples for chroma column `column`: even columns round with 1, odd ones with 2.
inline std::uint8_t jpeg_chroma_average(std::uint32_t sum_of_four, std::size_t column) {
  return static_cast<std::uint8_t>((sum_of_four + 1 + (column & 1)) >> 2);
}

// Repeats each plane's last row of the picture down to the padded rows, as libjpeg does below
// a picture.
void pad_ycc_bottom(YccFrame& frame);

// The planes of an RGB picture, pixel by pixel: the reference the fast paths must match.
YccFrame ycc_from_rgb(const RgbFrame& frame);

}  // namespace tavro::platform
