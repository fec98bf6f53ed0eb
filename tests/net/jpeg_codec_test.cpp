#include "net/jpeg_codec.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE first
#include <jpeglib.h>
// clang-format on
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>

#include "net/turbojpeg_reference.h"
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

TEST(JpegCodec, DecodesIntoTheBytesOfAnEarlierPicture) {
  platform::RgbFrame frame = desktop_frame();
  auto jpeg = encode_jpeg(frame, 60);
  ASSERT_TRUE(jpeg);
  auto fresh = decode_jpeg_rgba(*jpeg);
  ASSERT_TRUE(fresh);
  // Another picture's bytes of the same size, and a buffer too small or too large: each is
  // written whole, its alpha opaque, its memory kept where it fits.
  const std::size_t sizes[] = {1600 * 900 * 4, 100, 1600 * 900 * 4 + 4000};
  for (std::size_t size : sizes) {
    std::vector<std::uint8_t> earlier(size, 0);
    const std::uint8_t* memory = earlier.data();
    auto decoded = decode_jpeg_rgba(*jpeg, std::move(earlier));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgba, fresh->rgba) << size;
    if (size >= fresh->rgba.size()) {
      EXPECT_EQ(decoded->rgba.data(), memory) << size;
    }
  }
}

TEST(JpegCodec, EncoderRefusesInconsistentFrames) {
  EXPECT_FALSE(encode_jpeg({.rgb = std::vector<std::uint8_t>(11), .width = 2, .height = 2}, 60));
  EXPECT_FALSE(encode_jpeg({.rgb = {}, .width = 0, .height = 0}, 60));
  EXPECT_FALSE(encode_jpeg({.rgb = std::vector<std::uint8_t>(65501 * 3), .width = 65501, .height = 1}, 60));
}

platform::RgbFrame noise_frame(std::size_t width, std::size_t height, unsigned seed) {
  std::mt19937 noise(seed);
  platform::RgbFrame frame{.rgb = std::vector<std::uint8_t>(width * height * 3), .width = width, .height = height};
  for (auto& byte : frame.rgb) byte = static_cast<std::uint8_t>(noise());
  return frame;
}

struct EncodedPicture {
  const char* name;
  platform::RgbFrame frame;
  int quality;
};

// Sizes off the 16-pixel blocks, a JPEG larger than the first output buffer, both transforms.
std::vector<EncodedPicture> encoded_pictures() {
  return {
      {"desktop", desktop_frame(), 60},
      {"1x1", noise_frame(1, 1, 1), 60},
      {"17x9", noise_frame(17, 9, 2), 60},
      {"33x31", noise_frame(33, 31, 3), 60},
      {"noise 1600x900", noise_frame(1600, 900, 4), 60},
      {"quality 97", noise_frame(64, 48, 5), 97},
  };
}

TEST(JpegCodec, SameBytesAsTheTurboJpegCompressItReplaced) {
  for (const EncodedPicture& picture : encoded_pictures()) {
    auto expected = test::turbojpeg_reference(picture.frame, picture.quality);
    ASSERT_TRUE(expected) << picture.name;
    auto jpeg = encode_jpeg(picture.frame, picture.quality);
    ASSERT_TRUE(jpeg) << picture.name;
    EXPECT_EQ(*jpeg, *expected) << picture.name << ": " << jpeg->size() << " bytes, expected " << expected->size();
  }
}

// Planes converted as libjpeg converts RGB give its bytes: every picture above and a table of
// sizes on and off the 16-pixel blocks, natural and noise.
TEST(JpegCodec, PlanesGiveTheBytesOfTheirRgbPicture) {
  std::vector<EncodedPicture> pictures = encoded_pictures();
  unsigned seed = 20;
  for (std::size_t width : {1u, 2u, 7u, 15u, 16u, 17u, 31u, 32u, 33u, 1125u, 1280u, 1366u, 1600u}) {
    for (std::size_t height : {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 666u, 720u, 900u}) {
      if (width * height > 200 * 1000 && width * height != 1280 * 720) continue;
      pictures.push_back({"noise", noise_frame(width, height, ++seed), 60});
    }
  }
  for (auto [width, height] : {std::pair{1280u, 720u}, {1366u, 768u}, {1125u, 900u}, {1600u, 666u}, {1351u, 901u}}) {
    auto bgrx = test::desktop_picture_bgrx(width, height, ++seed);
    pictures.push_back({"desktop", *platform::downscale_bgra_to_rgb(bgrx, width, height, 1600, 900), 60});
  }
  for (const EncodedPicture& picture : pictures) {
    std::string name = std::string(picture.name) + " " + std::to_string(picture.frame.width) + "x" +
                       std::to_string(picture.frame.height);
    auto expected = test::turbojpeg_reference(picture.frame, picture.quality);
    ASSERT_TRUE(expected) << name;
    auto jpeg = encode_jpeg(platform::ycc_from_rgb(picture.frame), picture.quality);
    ASSERT_TRUE(jpeg) << name;
    EXPECT_EQ(*jpeg, *expected) << name << ": " << jpeg->size() << " bytes, expected " << expected->size();
  }
}

TEST(JpegRowEncoder, PlanesInAnyStepsGiveTheSameBytes) {
  JpegRowEncoder encoder;
  platform::RgbFrame desktop = desktop_frame();
  auto expected = test::turbojpeg_reference(desktop, 60);
  platform::YccFrame planes = platform::ycc_from_rgb(desktop);
  for (std::size_t step : {1u, 7u, 16u, 113u, 450u, 900u}) {
    encoder.start(planes, 60);
    for (std::size_t rows = step; rows < planes.height; rows += step) encoder.add_rows(planes, rows);
    auto jpeg = encoder.finish(planes);
    ASSERT_TRUE(jpeg) << step;
    EXPECT_EQ(crypto::Bytes(jpeg->begin(), jpeg->end()), expected) << step;
  }
  // The kinds are not mixed within a picture; planes short of their size fail.
  encoder.start(planes, 60);
  encoder.add_rows(desktop, 32);
  EXPECT_FALSE(encoder.finish(planes));
  platform::YccFrame short_planes = planes;
  short_planes.luma.resize(short_planes.luma.size() - 1);
  EXPECT_FALSE(encode_jpeg(short_planes, 60));
  EXPECT_EQ(encode_jpeg(planes, 60), expected);
}

// The rows of a picture handed over in steps, as a capture makes them.
std::optional<crypto::Bytes> encode_in_steps(JpegRowEncoder& encoder, const platform::RgbFrame& frame,
                                             std::size_t step) {
  encoder.start(frame, 60);
  for (std::size_t rows = step; rows < frame.height; rows += step) encoder.add_rows(frame, rows);
  auto jpeg = encoder.finish(frame);
  if (!jpeg) return std::nullopt;
  return crypto::Bytes(jpeg->begin(), jpeg->end());
}

TEST(JpegRowEncoder, RowsInAnyStepsGiveTheSameBytes) {
  JpegRowEncoder encoder;  // one for all, as the sender keeps it
  platform::RgbFrame desktop = desktop_frame();
  auto expected = test::turbojpeg_reference(desktop, 60);
  for (std::size_t step : {1u, 7u, 16u, 113u, 450u, 900u})
    EXPECT_EQ(encode_in_steps(encoder, desktop, step), expected) << step;
  platform::RgbFrame small = noise_frame(33, 31, 6);
  EXPECT_EQ(encode_in_steps(encoder, small, 5), test::turbojpeg_reference(small, 60));
  // Rows given again, or past the end, change nothing.
  encoder.start(small, 60);
  encoder.add_rows(small, 20);
  encoder.add_rows(small, 10);
  encoder.add_rows(small, 200);
  auto jpeg = encoder.finish(small);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(crypto::Bytes(jpeg->begin(), jpeg->end()), test::turbojpeg_reference(small, 60));
}

TEST(JpegRowEncoder, FailedOrDroppedPicturesLeaveItReady) {
  JpegRowEncoder encoder;
  platform::RgbFrame good = noise_frame(40, 24, 7);
  auto expected = test::turbojpeg_reference(good, 60);
  EXPECT_TRUE(encoder.idle());

  platform::RgbFrame broken = good;
  broken.rgb.pop_back();
  encoder.start(broken, 60);
  EXPECT_FALSE(encoder.idle());  // failed, until finished
  EXPECT_FALSE(encoder.finish(broken));
  EXPECT_TRUE(encoder.idle());

  // A picture that changes size between its rows fails.
  encoder.start(good, 60);
  encoder.add_rows(good, 16);
  platform::RgbFrame other = noise_frame(24, 40, 8);
  encoder.add_rows(other, 32);
  EXPECT_FALSE(encoder.finish(good));

  // Dropped half-way, by abort or by the next start.
  encoder.start(good, 60);
  encoder.add_rows(good, 8);
  encoder.abort();
  EXPECT_TRUE(encoder.idle());
  encoder.start(other, 60);
  encoder.add_rows(other, 20);
  EXPECT_EQ(encode_in_steps(encoder, good, 16), expected);
  encoder.abort();                     // nothing begun: nothing happens
  EXPECT_FALSE(encoder.finish(good));  // nor without a start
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
  // The rest of a larger picture is missing: libjpeg makes it up, within the bounds.
  EXPECT_TRUE(decode_jpeg_rgba(with_header_size(2048, 8)));
  EXPECT_TRUE(decode_jpeg_rgba(with_header_size(8, 2048)));
  EXPECT_FALSE(decode_jpeg_rgba(with_header_size(2049, 8)));
  EXPECT_FALSE(decode_jpeg_rgba(with_header_size(16, 2049)));
  EXPECT_FALSE(decode_jpeg_rgba(with_header_size(8192, 8192)));  // 256 MiB asked by a few hundred bytes
  EXPECT_FALSE(decode_jpeg_rgba(with_header_size(0, 8)));
}

// A flat 64x64 grey progressive JPEG in the given number of scans: the DC scan, then the 63 AC
// coefficients cut into bands.
crypto::Bytes progressive_jpeg(int scans) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&info, &out, &out_size);
  info.image_width = 64;
  info.image_height = 64;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  std::vector<jpeg_scan_info> script(static_cast<std::size_t>(scans));
  script[0] = {.comps_in_scan = 1, .component_index = {0}, .Ss = 0, .Se = 0, .Ah = 0, .Al = 0};
  for (int i = 1; i < scans; ++i) {
    int first = 1 + (i - 1) * 63 / (scans - 1), last = i * 63 / (scans - 1);
    script[static_cast<std::size_t>(i)] = {
        .comps_in_scan = 1, .component_index = {0}, .Ss = first, .Se = last, .Ah = 0, .Al = 0};
  }
  info.scan_info = script.data();
  info.num_scans = scans;
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(64, 100);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  crypto::Bytes jpeg(out, out + out_size);
  std::free(out);
  return jpeg;
}

// Each scan of a progressive picture is one more pass over it, however few bytes it takes.
crypto::Bytes with_last_scan_repeated(crypto::Bytes jpeg, int times) {
  const std::uint8_t start_of_scan[] = {0xFF, 0xDA};
  auto last_scan = std::find_end(jpeg.begin(), jpeg.end(), std::begin(start_of_scan), std::end(start_of_scan));
  crypto::Bytes scan(last_scan, jpeg.end() - 2);  // up to the end-of-image marker
  for (int i = 0; i < times; ++i) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
  return jpeg;
}

TEST(JpegCodec, AtMostFourScans) {
  for (int scans : {1, 2, 4}) {
    auto decoded = decode_jpeg_rgba(progressive_jpeg(scans));
    ASSERT_TRUE(decoded) << scans;
    EXPECT_EQ(decoded->width, 64u);
    EXPECT_EQ(decoded->rgba.size(), 64u * 64 * 4);
  }
  EXPECT_FALSE(decode_jpeg_rgba(progressive_jpeg(5)));
  EXPECT_FALSE(decode_jpeg_rgba(progressive_jpeg(64)));
  crypto::Bytes many = with_last_scan_repeated(progressive_jpeg(2), 500);
  EXPECT_LT(many.size(), 64u * 1024);
  EXPECT_FALSE(decode_jpeg_rgba(many));
  EXPECT_TRUE(decode_jpeg_rgba(with_last_scan_repeated(progressive_jpeg(2), 2)));  // 4 in all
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
