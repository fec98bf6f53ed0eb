// Capture from displays of other depths, each on an Xvfb of the test's own: 16-bit and 30-bit
// TrueColor give the same 8-bit picture as a 24-bit display would; a palette display gives
// none, with one log line however often it is asked.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <cstdlib>
#include <functional>

#include "base/log.h"
#include "platform/downscale.h"
#include "platform/screen_capture.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/x11_root_picture.h"
#include "support/xvfb_server.h"

namespace tavro::platform {
namespace {

constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;

// Shows pixel values in the display's own format as the root window's background.
void show_pixel_values(Display* display, const std::function<unsigned long(unsigned x, unsigned y)>& value) {
  int screen = DefaultScreen(display);
  unsigned depth = static_cast<unsigned>(DefaultDepth(display, screen));
  XImage* image =
      XCreateImage(display, DefaultVisual(display, screen), depth, ZPixmap, 0, nullptr, kWidth, kHeight, 32, 0);
  ASSERT_NE(image, nullptr);
  image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line) * kHeight, 1));
  for (unsigned y = 0; y < kHeight; ++y) {
    for (unsigned x = 0; x < kWidth; ++x) XPutPixel(image, static_cast<int>(x), static_cast<int>(y), value(x, y));
  }
  test::show_image_on_root(display, image);
  XDestroyImage(image);
}

std::uint8_t eight_bits(unsigned long channel, unsigned long max) {
  return static_cast<std::uint8_t>((channel * 255 + max / 2) / max);
}

struct Channels {
  unsigned red_shift, green_shift, blue_shift;
  unsigned long red_max, green_max, blue_max;
};

// A picture that holds every value of each channel somewhere.
unsigned long pattern(unsigned x, unsigned y, unsigned long all_bits) {
  return ((y * kWidth + x) * 2654435761ul) & all_bits;
}

class OtherDepth : public ::testing::Test {
 protected:
  const std::string& start(const std::string& screen) {
    server_ = std::make_unique<test::XvfbServer>(screen);
    EXPECT_FALSE(server_->display_name().empty()) << "Xvfb did not start with " << screen;
    return server_->display_name();
  }

  // Starts the server, shows the pattern and returns the BGRX picture it should capture as.
  std::vector<std::uint8_t> show_pattern(const std::string& screen, const Channels& c, unsigned long all_bits) {
    display_ = XOpenDisplay(start(screen).c_str());
    EXPECT_NE(display_, nullptr);
    if (display_ == nullptr) return {};
    Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
    EXPECT_EQ(visual->c_class, TrueColor);
    EXPECT_EQ(visual->red_mask, c.red_max << c.red_shift);
    EXPECT_EQ(visual->green_mask, c.green_max << c.green_shift);
    EXPECT_EQ(visual->blue_mask, c.blue_max << c.blue_shift);
    show_pixel_values(display_, [&](unsigned x, unsigned y) { return pattern(x, y, all_bits); });
    std::vector<std::uint8_t> bgrx(kWidth * kHeight * 4);
    for (unsigned y = 0; y < kHeight; ++y) {
      for (unsigned x = 0; x < kWidth; ++x) {
        unsigned long v = pattern(x, y, all_bits);
        std::uint8_t* p = &bgrx[(y * kWidth + x) * 4];
        p[0] = eight_bits((v >> c.blue_shift) & c.blue_max, c.blue_max);
        p[1] = eight_bits((v >> c.green_shift) & c.green_max, c.green_max);
        p[2] = eight_bits((v >> c.red_shift) & c.red_max, c.red_max);
      }
    }
    return bgrx;
  }

  void expect_captures(const std::vector<std::uint8_t>& bgrx) {
    ASSERT_FALSE(bgrx.empty());
    auto whole = capture_primary_screen(kWidth, kHeight, server_->display_name());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rgb, downscale_bgra_to_rgb(bgrx, kWidth, kHeight, kWidth, kHeight)->rgb);
    auto reduced = capture_primary_screen(320, 240, server_->display_name());
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->width, 320u);
    EXPECT_EQ(reduced->rgb, downscale_bgra_to_rgb(bgrx, kWidth, kHeight, 320, 240)->rgb);
  }

  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    // This thread's capture moves back to DISPLAY, closing its connection before the server ends.
    capture_primary_screen(1, 1);
  }

  std::unique_ptr<test::XvfbServer> server_;
  Display* display_ = nullptr;
};

TEST_F(OtherDepth, SixteenBitDisplayGivesTheEightBitPicture) {
  auto bgrx = show_pattern("640x480x16", {11, 5, 0, 31, 63, 31}, 0xffff);
  expect_captures(bgrx);
}

TEST_F(OtherDepth, FifteenBitDisplayGivesTheEightBitPicture) {
  auto bgrx = show_pattern("640x480x15", {10, 5, 0, 31, 31, 31}, 0x7fff);
  expect_captures(bgrx);
}

TEST_F(OtherDepth, ThirtyBitDisplayGivesTheEightBitPicture) {
  auto bgrx = show_pattern("640x480x30", {20, 10, 0, 1023, 1023, 1023}, 0x3fffffff);
  expect_captures(bgrx);
}

TEST_F(OtherDepth, PaletteDisplayGivesNoPictureAndOneLogLine) {
  testing::TempDir folder;
  testing::ScopedEnv env;
  env.set("TMPDIR", folder.path().string());
  const std::string& palette = start("640x480x8");
  ASSERT_FALSE(palette.empty());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(capture_primary_screen(kWidth, kHeight, palette));

  std::string lines = testing::read_text(log_path());
  std::size_t count = 0;
  for (std::size_t at = lines.find("no supported pixel format"); at != std::string::npos;
       at = lines.find("no supported pixel format", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << lines;
  EXPECT_NE(lines.find("PseudoColor, depth 8"), std::string::npos) << lines;
}

}  // namespace
}  // namespace tavro::platform
