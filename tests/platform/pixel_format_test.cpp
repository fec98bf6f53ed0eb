#include "platform/pixel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tavro::platform {
namespace {

constexpr PixelLayout kRgb565{.bits_per_pixel = 16, .red_mask = 0xf800, .green_mask = 0x07e0, .blue_mask = 0x001f};
constexpr PixelLayout kRgb555{.bits_per_pixel = 16, .red_mask = 0x7c00, .green_mask = 0x03e0, .blue_mask = 0x001f};
constexpr PixelLayout kRgb101010{
    .bits_per_pixel = 32, .red_mask = 0x3ff00000, .green_mask = 0x000ffc00, .blue_mask = 0x000003ff};
constexpr PixelLayout kBgrx{.bits_per_pixel = 32, .red_mask = 0xff0000, .green_mask = 0xff00, .blue_mask = 0xff};

TEST(PixelFormat, OnlyLittleEndianEightBitBgrxIsReadAsItIs) {
  EXPECT_TRUE(is_bgrx(kBgrx));
  PixelLayout big_endian = kBgrx;
  big_endian.most_significant_byte_first = true;
  EXPECT_FALSE(is_bgrx(big_endian));
  EXPECT_FALSE(is_bgrx(kRgb101010));
  EXPECT_FALSE(is_bgrx(kRgb565));
  PixelLayout rgbx = kBgrx;
  rgbx.red_mask = 0xff;
  rgbx.blue_mask = 0xff0000;
  EXPECT_FALSE(is_bgrx(rgbx));
}

// Each channel scaled to 8 bits and rounded: 0 stays 0, the largest value becomes 255.
TEST(PixelFormat, ChannelsScaleToEightBits) {
  struct Case {
    PixelLayout layout;
    std::uint32_t pixel;
    std::array<std::uint8_t, 3> bgr;
  };
  const Case cases[] = {
      {kRgb565, 0x0000, {0, 0, 0}},
      {kRgb565, 0xffff, {255, 255, 255}},
      {kRgb565, 0xf800, {0, 0, 255}},
      {kRgb565, 0x07e0, {0, 255, 0}},
      {kRgb565, 0x001f, {255, 0, 0}},
      {kRgb565, (16u << 11) | (32u << 5) | 1u, {8, 130, 132}},  // 5 bits: 1 -> 8, 16 -> 132; 6 bits: 32 -> 130
      {kRgb555, (31u << 10) | (15u << 5) | 30u, {247, 123, 255}},
      {kRgb101010, 0x3fffffff, {255, 255, 255}},
      {kRgb101010, (512u << 20) | (1u << 10) | 3u, {1, 0, 128}},  // 10 bits: 3 -> 1, 1 -> 0, 512 -> 128
      {kRgb101010, (1023u << 20) | (4u << 10) | 1019u, {254, 1, 255}},
      {kBgrx, 0x00a1b2c3, {0xc3, 0xb2, 0xa1}},
  };
  for (const Case& c : cases) {
    auto conversion = BgrxConversion::make(c.layout);
    ASSERT_TRUE(conversion) << std::hex << c.layout.red_mask;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(c.layout.bits_per_pixel / 8));
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(c.pixel >> (8 * i));
    std::uint8_t bgrx[4] = {9, 9, 9, 9};
    conversion->convert_row(row.data(), 1, bgrx);
    EXPECT_EQ(bgrx[0], c.bgr[0]) << std::hex << c.pixel;
    EXPECT_EQ(bgrx[1], c.bgr[1]) << std::hex << c.pixel;
    EXPECT_EQ(bgrx[2], c.bgr[2]) << std::hex << c.pixel;
    EXPECT_EQ(bgrx[3], 0);
  }
}

TEST(PixelFormat, ImageByteOrderIsFollowed) {
  PixelLayout big_endian = kRgb565;
  big_endian.most_significant_byte_first = true;
  auto little = BgrxConversion::make(kRgb565);
  auto big = BgrxConversion::make(big_endian);
  ASSERT_TRUE(little && big);
  // Two pixels: pure red, then pure blue, each in its own byte order.
  const std::uint8_t little_row[] = {0x00, 0xf8, 0x1f, 0x00};
  const std::uint8_t big_row[] = {0xf8, 0x00, 0x00, 0x1f};
  std::uint8_t from_little[8];
  std::uint8_t from_big[8];
  little->convert_row(little_row, 2, from_little);
  big->convert_row(big_row, 2, from_big);
  const std::uint8_t expected[] = {0, 0, 255, 0, 255, 0, 0, 0};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), from_little));
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), from_big));
}

TEST(PixelFormat, LayoutsThatCannotBeConverted) {
  const PixelLayout refused[] = {
      {.bits_per_pixel = 8, .red_mask = 0xe0, .green_mask = 0x1c, .blue_mask = 0x03},           // 8 bits a pixel
      {.bits_per_pixel = 24, .red_mask = 0xff0000, .green_mask = 0xff00, .blue_mask = 0xff},    // packed 24 bits
      {.bits_per_pixel = 16, .red_mask = 0, .green_mask = 0x07e0, .blue_mask = 0x001f},         // no red
      {.bits_per_pixel = 16, .red_mask = 0xf800, .green_mask = 0x0fe0, .blue_mask = 0x001f},    // overlapping
      {.bits_per_pixel = 16, .red_mask = 0xf100, .green_mask = 0x07e0, .blue_mask = 0x001f},    // not contiguous
      {.bits_per_pixel = 16, .red_mask = 0x1f0000, .green_mask = 0x07e0, .blue_mask = 0x001f},  // beyond the pixel
      {.bits_per_pixel = 32, .red_mask = 0xffff8000, .green_mask = 0x7f80, .blue_mask = 0x7f},  // 17-bit red
  };
  for (const PixelLayout& layout : refused) {
    EXPECT_FALSE(BgrxConversion::make(layout)) << layout.bits_per_pixel << " " << std::hex << layout.red_mask;
  }
}

}  // namespace
}  // namespace tavro::platform
