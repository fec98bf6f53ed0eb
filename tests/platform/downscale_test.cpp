#include "platform/downscale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tavro::platform {
namespace {

TEST(Downscale, SizesForTheStreamedMaximum) {
  struct Case {
    std::size_t width, height;
    PictureSize expected;
  };
  const Case cases[] = {
      {1920, 1080, {1600, 900}}, {1280, 1024, {1125, 900}},
      {3840, 1600, {1600, 666}}, {3000, 2000, {1350, 900}},  // 3000 * 0.45f is exactly 1350 in single precision
      {1366, 768, {1366, 768}},                              // never enlarged
      {800, 600, {800, 600}},    {100000, 1, {1600, 1}},     // a side that would become 0 is raised to 1
      {1, 100000, {1, 899}},                                 // 100000 * (900 / 100000.0f) falls just short of 900
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaled_size(c.width, c.height, 1600, 900), c.expected) << c.width << "x" << c.height;
  }
}

std::vector<std::uint8_t> numbered_bgrx(std::size_t width, std::size_t height) {
  std::vector<std::uint8_t> pixels(width * height * 4);
  for (std::size_t i = 0; i < width * height; ++i) {
    pixels[i * 4 + 0] = static_cast<std::uint8_t>(i);       // blue
    pixels[i * 4 + 1] = static_cast<std::uint8_t>(i >> 8);  // green
    pixels[i * 4 + 2] = static_cast<std::uint8_t>(i * 7);   // red
    pixels[i * 4 + 3] = 0xEE;                               // ignored
  }
  return pixels;
}

TEST(Downscale, ScaleOneSwapsToRgbAndDropsTheFourthByte) {
  auto pixels = numbered_bgrx(5, 3);
  auto frame = downscale_bgra_to_rgb(pixels, 5, 3, 1600, 900);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 5u);
  EXPECT_EQ(frame->height, 3u);
  ASSERT_EQ(frame->rgb.size(), 5u * 3 * 3);
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(frame->rgb[i * 3 + 0], pixels[i * 4 + 2]);
    EXPECT_EQ(frame->rgb[i * 3 + 1], pixels[i * 4 + 1]);
    EXPECT_EQ(frame->rgb[i * 3 + 2], pixels[i * 4 + 0]);
  }
}

TEST(Downscale, NearestSourcePixelOfEachOutputPixel) {
  // 10x4 into at most 4x4: scale 0.4, so 4x1; source columns 0, 2, 5, 7 of row 0.
  auto pixels = numbered_bgrx(10, 4);
  auto frame = downscale_bgra_to_rgb(pixels, 10, 4, 4, 4);
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->width, 4u);
  ASSERT_EQ(frame->height, 1u);
  const std::size_t columns[] = {0, 2, 5, 7};
  for (std::size_t x = 0; x < 4; ++x) EXPECT_EQ(frame->rgb[x * 3 + 2], pixels[columns[x] * 4]) << x;
}

TEST(Downscale, FirstOutputPixelIsTheFirstSourcePixel) {
  auto pixels = numbered_bgrx(1920, 1080);
  pixels[0] = 11;
  pixels[1] = 22;
  pixels[2] = 33;
  auto frame = downscale_bgra_to_rgb(pixels, 1920, 1080, 1600, 900);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->rgb[0], 33);
  EXPECT_EQ(frame->rgb[1], 22);
  EXPECT_EQ(frame->rgb[2], 11);
}

TEST(Downscale, RowPaddingIsSkipped) {
  std::vector<std::uint8_t> pixels = {1, 2, 3, 0, 9, 9, 9, 9,  // row 0 and its padding
                                      4, 5, 6, 0, 9, 9, 9, 9};
  auto frame = downscale_bgra_to_rgb(pixels, 1, 2, 1600, 900, 8);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->rgb, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4}));
}

TEST(Downscale, RefusesSizesThePixelsDoNotHave) {
  std::vector<std::uint8_t> pixels(4 * 4 * 4 - 1);
  EXPECT_FALSE(downscale_bgra_to_rgb(pixels, 4, 4, 1600, 900));
  EXPECT_FALSE(downscale_bgra_to_rgb(pixels, 0, 4, 1600, 900));
  EXPECT_FALSE(downscale_bgra_to_rgb(pixels, 4, 0, 1600, 900));
  EXPECT_FALSE(downscale_bgra_to_rgb(pixels, 2, 2, 1600, 900, 7));  // row shorter than its pixels
}

// The reduction exactly as specified, pixel by pixel, to hold the fast one against.
std::vector<std::uint8_t> reference_rgb(const std::vector<std::uint8_t>& pixels, std::size_t width, std::size_t height,
                                        std::size_t row_bytes, PictureSize out) {
  std::vector<std::uint8_t> rgb;
  for (std::size_t y = 0; y < out.height; ++y) {
    for (std::size_t x = 0; x < out.width; ++x) {
      const std::uint8_t* p = &pixels[(y * height) / out.height * row_bytes + (x * width) / out.width * 4];
      rgb.insert(rgb.end(), {p[2], p[1], p[0]});
    }
  }
  return rgb;
}

std::vector<std::uint8_t> noise(std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> pixels(bytes);
  for (std::uint8_t& byte : pixels) byte = static_cast<std::uint8_t>(random());
  return pixels;
}

TEST(Downscale, EveryPixelAsSpecified) {
  struct Case {
    std::size_t width, height, max_width, max_height, padding;
  };
  const Case cases[] = {
      {1920, 1080, 1600, 900, 0},  {1280, 1024, 1600, 900, 0}, {3840, 1600, 1600, 900, 0}, {3000, 2000, 1600, 900, 0},
      {2560, 1440, 1600, 900, 12}, {1366, 768, 1600, 900, 8},  {17, 5, 1600, 900, 4},      {9, 3, 1600, 900, 0},
      {33, 20, 16, 16, 0},         {40, 7, 24, 7, 0},          {1, 1, 1600, 900, 0},       {2, 1000, 1600, 900, 0},
  };
  for (const Case& c : cases) {
    std::size_t row_bytes = c.width * 4 + c.padding;
    auto pixels = noise(row_bytes * c.height, static_cast<unsigned>(c.width * 31 + c.height));
    auto frame = downscale_bgra_to_rgb(pixels, c.width, c.height, c.max_width, c.max_height, row_bytes);
    ASSERT_TRUE(frame);
    PictureSize out = scaled_size(c.width, c.height, c.max_width, c.max_height);
    EXPECT_EQ(frame->width, out.width);
    EXPECT_EQ(frame->height, out.height);
    EXPECT_EQ(frame->rgb, reference_rgb(pixels, c.width, c.height, row_bytes, out)) << c.width << "x" << c.height;
  }
}

// The planes a scaler makes straight from the source, against libjpeg's own conversion of the
// RGB picture, pixel by pixel.
void expect_planes_of_rgb(const YccFrame& made, const RgbFrame& rgb, const std::string& what) {
  YccFrame expected = ycc_from_rgb(rgb);
  ASSERT_EQ(made.width, expected.width) << what;
  ASSERT_EQ(made.height, expected.height) << what;
  EXPECT_EQ(made.luma, expected.luma) << what;
  EXPECT_EQ(made.blue_diff, expected.blue_diff) << what;
  EXPECT_EQ(made.red_diff, expected.red_diff) << what;
}

YccFrame scaled_planes(const Downscaler& downscaler, const std::vector<std::uint8_t>& pixels, std::size_t row_bytes) {
  YccFrame ycc;
  ycc.resize(downscaler.output().width, downscaler.output().height);
  ycc.rgb_samples.resize(downscaler.rgb_sample_count());
  downscaler.scale_rows_ycc(pixels.data(), row_bytes, 0, downscaler.output().height, ycc);
  return ycc;
}

TEST(Downscale, VectorPathAtEveryWidthAsSpecified) {
  // Three rows of every width up to 8192, reduced to the streamed width and to two narrower
  // ones: the vector path makes each row but its last few pixels, whatever the reduction, and
  // writes nothing past the picture. Into planes too, as libjpeg makes them of those pixels:
  // a pair of rows, a last row of its own, the tail and the edges out to whole blocks.
  const std::size_t max_widths[] = {1600, 1280, 719};
  auto pixels = noise(8192 * 3 * 4 + 64, 8);
  for (std::size_t max_width : max_widths) {
    for (std::size_t width = 1; width <= 8192; ++width) {
      PictureSize out = scaled_size(width, 3, max_width, 900);
      Downscaler downscaler({width, 3}, out);
      if (__builtin_cpu_supports("avx2")) {
        ASSERT_GE(downscaler.vector_columns() + 9, out.width) << width << " into " << out.width;
      }
      std::vector<std::uint8_t> rgb(out.width * out.height * 3);
      downscaler.scale_rows(pixels.data(), width * 4 + 4, 0, out.height, rgb.data());
      std::string what = std::to_string(width) + " into " + std::to_string(out.width);
      ASSERT_EQ(rgb, reference_rgb(pixels, width, 3, width * 4 + 4, out)) << what;
      RgbFrame frame{.rgb = std::move(rgb), .width = out.width, .height = out.height};
      ASSERT_NO_FATAL_FAILURE(expect_planes_of_rgb(scaled_planes(downscaler, pixels, width * 4 + 4), frame, what));
    }
  }
}

TEST(Downscale, RowsWithinTheSourceRowsThatArrived) {
  Downscaler downscaler({1920, 1080}, {1600, 900});
  // Output row y comes from source row floor(1.2 y): rows 0-4 from 0-4, row 5 from row 6.
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 1},      {5, 5},     {6, 5},
                                                       {7, 6}, {1079, 900}, {1080, 900}};
  for (auto [source_rows, rows] : cases) EXPECT_EQ(downscaler.rows_within(source_rows), rows) << source_rows;
}

TEST(Downscale, MadeInPartsAsTheSourceArrives) {
  auto pixels = noise(1920 * 1080 * 4, 5);
  Downscaler downscaler({1920, 1080}, {1600, 900});
  std::vector<std::uint8_t> rgb(1600 * 900 * 3);
  std::size_t done = 0;
  for (std::size_t arrived = 68; done < 900; arrived = std::min<std::size_t>(arrived + 68, 1080)) {
    std::size_t ready = downscaler.rows_within(arrived);
    downscaler.scale_rows(pixels.data(), 1920 * 4, done, ready, rgb.data());
    done = ready;
  }
  EXPECT_EQ(rgb, downscale_bgra_to_rgb(pixels, 1920, 1080, 1600, 900)->rgb);
}

TEST(Downscale, PlanesOfWholeScreensAsLibjpegMakesThem) {
  struct Case {
    std::size_t width, height;
  };
  const Case cases[] = {{1920, 1080}, {1280, 720}, {2560, 1440}, {3840, 2160}, {1280, 1024}, {3840, 1600},
                        {1366, 768},  {1351, 901}, {17, 5},      {1, 1},       {2, 1000},    {1000, 2}};
  for (const Case& c : cases) {
    auto pixels = noise(c.width * c.height * 4, static_cast<unsigned>(c.width + c.height));
    auto rgb = downscale_bgra_to_rgb(pixels, c.width, c.height, 1600, 900);
    ASSERT_TRUE(rgb);
    Downscaler downscaler({c.width, c.height}, {rgb->width, rgb->height});
    expect_planes_of_rgb(scaled_planes(downscaler, pixels, c.width * 4), *rgb,
                         std::to_string(c.width) + "x" + std::to_string(c.height));
  }
}

TEST(Downscale, PlanesMadeInPartsAsTheSourceArrives) {
  auto pixels = noise(1920 * 1080 * 4, 6);
  Downscaler downscaler({1920, 1080}, {1600, 900});
  YccFrame ycc;
  ycc.resize(1600, 900);
  std::size_t done = 0;
  std::vector<std::size_t> steps;
  for (std::size_t arrived = 67; done < 900; arrived = std::min<std::size_t>(arrived + 67, 1080)) {
    std::size_t ready = downscaler.ycc_rows_within(arrived);
    steps.push_back(ready);
    downscaler.scale_rows_ycc(pixels.data(), 1920 * 4, done, ready, ycc);
    done = ready;
  }
  // Rows in pairs, as chroma takes two: 67 source rows give output rows 0-55, of which 56 count.
  EXPECT_EQ(steps.front(), 56u);
  for (std::size_t ready : steps) EXPECT_EQ(ready % 2, 0u);
  expect_planes_of_rgb(ycc, *downscale_bgra_to_rgb(pixels, 1920, 1080, 1600, 900), "in parts");
}

TEST(Downscale, ChosenRgbBytesOfThePlanesPicture) {
  // Bytes of the RGB picture the planes stand for, read from the source as the rows are made:
  // the first and last, both ends of a row, every channel, and some past the picture (ignored).
  auto pixels = noise(2560 * 1440 * 4, 7);
  auto rgb = downscale_bgra_to_rgb(pixels, 2560, 1440, 1600, 900);
  Downscaler downscaler({2560, 1440}, {1600, 900});
  std::vector<std::uint32_t> offsets = {0, 1, 2, 4799, 4800, 4801, 123457, 1600 * 900 * 3 - 1};
  for (std::uint32_t offset = 5; offset < 1600 * 900 * 3; offset += 449) offsets.push_back(offset);
  std::sort(offsets.begin(), offsets.end());
  downscaler.sample_rgb_bytes(offsets);
  ASSERT_EQ(downscaler.rgb_sample_count(), offsets.size());
  offsets.push_back(1600 * 900 * 3);
  downscaler.sample_rgb_bytes(offsets);
  ASSERT_EQ(downscaler.rgb_sample_count(), offsets.size() - 1);
  YccFrame ycc = scaled_planes(downscaler, pixels, 2560 * 4);
  for (std::size_t i = 0; i + 1 < offsets.size(); ++i)
    ASSERT_EQ(ycc.rgb_samples[i], rgb->rgb[offsets[i]]) << offsets[i];
}

}  // namespace
}  // namespace tavro::platform
