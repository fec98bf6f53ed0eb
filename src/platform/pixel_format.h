#pragma once
// How a TrueColor display lays out a pixel of its images, and the conversion of other layouts
// (16-bit 5-6-5, 30-bit 10-10-10, ...) into the 32-bit BGRX picture the scaler reads.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavro::platform {

struct PixelLayout {
  int bits_per_pixel = 0;
  bool most_significant_byte_first = false;
  std::uint32_t red_mask = 0;
  std::uint32_t green_mask = 0;
  std::uint32_t blue_mask = 0;
};

// 32 bits, blue in the low byte, red in the third: read as it is, without conversion.
bool is_bgrx(const PixelLayout& layout);

class BgrxConversion {
 public:
  // None unless pixels are 16 or 32 bits with three contiguous, non-overlapping masks of 1 to
  // 16 bits each.
  static std::optional<BgrxConversion> make(const PixelLayout& layout);

  // `width` pixels of one row into BGRX: each channel scaled to 8 bits, rounded, the fourth
  // byte 0.
  void convert_row(const std::uint8_t* row, std::size_t width, std::uint8_t* bgrx) const;

 private:
  struct Channel {
    unsigned shift = 0;
    std::uint32_t mask = 0;               // after the shift
    std::vector<std::uint8_t> eight_bit;  // the 8-bit value of each channel value
  };
  BgrxConversion() = default;
  std::uint32_t pixel_at(const std::uint8_t* row, std::size_t x) const;

  int bytes_per_pixel_ = 0;
  bool most_significant_byte_first_ = false;
  std::array<Channel, 3> channels_;  // blue, green, red
};

}  // namespace tavro::platform
