#include "net/jpeg_codec.h"

#include <gtest/gtest.h>

#include "platform/downscale.h"
#include "support/desktop_picture.h"

namespace tavro::net {
namespace {

platform::RgbFrame desktop_frame() {
  auto bgrx = test::desktop_picture_bgrx(1920, 1080);
  return *platform::downscale_bgra_to_rgb(bgrx, 1920, 1080, 1600, 900);
}

std::vector<std::uint8_t> without_alpha(const RemoteFrame& frame) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(frame.width * frame.height * 3);
  for (std::size_t i = 0; i < frame.rgba.size(); i += 4) rgb.insert(rgb.end(), &frame.rgba[i], &frame.rgba[i + 3]);
  return rgb;
}

TEST(JpegCodec, RoundTripKeepsThePicture) {
  platform::RgbFrame frame = desktop_frame();
  auto jpeg = encode_jpeg(frame, 60);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  auto decoded = decode_jpeg_rgba(*jpeg);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 1600u);
  EXPECT_EQ(decoded->height, 900u);
  ASSERT_EQ(decoded->rgba.size(), 1600u * 900 * 4);
  for (std::size_t i = 3; i < decoded->rgba.size(); i += 4) ASSERT_EQ(decoded->rgba[i], 255) << i;
  EXPECT_GT(test::psnr(without_alpha(*decoded), frame.rgb), 30.0);
}

TEST(JpegCodec, EncoderRefusesInconsistentFrames) {
  EXPECT_FALSE(encode_jpeg({.rgb = std::vector<std::uint8_t>(11), .width = 2, .height = 2}, 60));
  EXPECT_FALSE(encode_jpeg({.rgb = {}, .width = 0, .height = 0}, 60));
}

// The JPEG of a small picture with the sizes in its frame header replaced.
crypto::Bytes with_header_size(std::uint16_t width, std::uint16_t height) {
  platform::RgbFrame frame{.rgb = std::vector<std::uint8_t>(16 * 8 * 3, 100), .width = 16, .height = 8};
  crypto::Bytes jpeg = *encode_jpeg(frame, 60);
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(width);
      return jpeg;
    }
  }
  ADD_FAILURE() << "no baseline frame header";
  return jpeg;
}

TEST(JpegCodec, DecoderBounds) {
  ASSERT_TRUE(decode_jpeg_rgba(with_header_size(16, 8)));
  EXPECT_FALSE(decode_jpeg_rgba(with_header_size(8193, 8)));
  EXPECT_FALSE(decode_jpeg_rgba(with_header_size(16, 8193)));
  EXPECT_FALSE(decode_jpeg_rgba(with_header_size(0, 8)));
}

TEST(JpegCodec, DecoderRefusesWhatIsNoJpeg) {
  EXPECT_FALSE(decode_jpeg_rgba({}));
  crypto::Bytes png_signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  EXPECT_FALSE(decode_jpeg_rgba(png_signature));  // the format is not guessed
  crypto::Bytes jpeg = *encode_jpeg(desktop_frame(), 60);
  EXPECT_FALSE(decode_jpeg_rgba(std::span(jpeg).first(100)));  // cut inside the headers
}

}  // namespace
}  // namespace tavro::net
