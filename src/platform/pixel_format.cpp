#include "platform/pixel_format.h"

#include <bit>

namespace tavro::platform {
namespace {

constexpr unsigned kMaxChannelBits = 16;

bool contiguous(std::uint32_t mask) { return mask != 0 && std::has_single_bit((mask >> std::countr_zero(mask)) + 1); }

}  // namespace

bool is_bgrx(const PixelLayout& layout) {
  return layout.bits_per_pixel == 32 && !layout.most_significant_byte_first && layout.red_mask == 0xff0000 &&
         layout.green_mask == 0xff00 && layout.blue_mask == 0xff;
}

std::optional<BgrxConversion> BgrxConversion::make(const PixelLayout& layout) {
  if (layout.bits_per_pixel != 16 && layout.bits_per_pixel != 32) return std::nullopt;
  std::uint64_t pixel_bits = (std::uint64_t{1} << layout.bits_per_pixel) - 1;
  const std::uint32_t masks[] = {layout.blue_mask, layout.green_mask, layout.red_mask};
  std::uint32_t seen = 0;
  BgrxConversion conversion;
  conversion.bytes_per_pixel_ = layout.bits_per_pixel / 8;
  conversion.most_significant_byte_first_ = layout.most_significant_byte_first;
  for (std::size_t i = 0; i < 3; ++i) {
    std::uint32_t mask = masks[i];
    if (!contiguous(mask) || (mask & seen) != 0 || (mask & ~pixel_bits) != 0) return std::nullopt;
    seen |= mask;
    Channel& channel = conversion.channels_[i];
    channel.shift = static_cast<unsigned>(std::countr_zero(mask));
    channel.mask = mask >> channel.shift;
    if (std::popcount(channel.mask) > static_cast<int>(kMaxChannelBits)) return std::nullopt;
    channel.eight_bit.resize(std::size_t{channel.mask} + 1);
    for (std::uint32_t value = 0; value <= channel.mask; ++value) {
      channel.eight_bit[value] =
          static_cast<std::uint8_t>((std::uint64_t{value} * 255 + channel.mask / 2) / channel.mask);
    }
  }
  return conversion;
}

std::uint32_t BgrxConversion::pixel_at(const std::uint8_t* row, std::size_t x) const {
  const std::uint8_t* p = row + x * static_cast<std::size_t>(bytes_per_pixel_);
  std::uint32_t value = 0;
  for (int i = 0; i < bytes_per_pixel_; ++i) {
    int byte = most_significant_byte_first_ ? i : bytes_per_pixel_ - 1 - i;
    value = (value << 8) | p[byte];
  }
  return value;
}

void BgrxConversion::convert_row(const std::uint8_t* row, std::size_t width, std::uint8_t* bgrx) const {
  for (std::size_t x = 0; x < width; ++x) {
    std::uint32_t pixel = pixel_at(row, x);
    for (std::size_t i = 0; i < 3; ++i) {
      const Channel& channel = channels_[i];
      bgrx[x * 4 + i] = channel.eight_bit[(pixel >> channel.shift) & channel.mask];
    }
    bgrx[x * 4 + 3] = 0;
  }
}

}  // namespace tavro::platform
