// A thread's connections on a real X server (run by run_under_xvfb.sh on a 1920x1080 screen):
// they end with the thread, follow the display a call names, and the shared-memory image reads
// the screen in bands as it does whole.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/downscale.h"
#include "platform/input_injection.h"
#include "platform/screen_capture.h"
#include "platform/shared_image.h"
#include "platform/x11_connection.h"
#include "support/desktop_picture.h"
#include "support/x11_root_picture.h"
#include "support/xvfb_server.h"

namespace tavro::platform {
namespace {

std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class ThreadDisplays : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no display in DISPLAY";
    ASSERT_TRUE(test::show_on_root(display_, picture_, 1920, 1080));
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  Display* display_ = nullptr;
  std::vector<std::uint8_t> picture_ = test::desktop_picture_bgrx(1920, 1080, 9);
};

// What a thread keeps for capture and injection is destroyed in a sound order when it ends
// (the sanitizer build reads no freed memory), and its connections close.
TEST_F(ThreadDisplays, ThreadThatCapturedAndInjectedEnds) {
  std::size_t before = open_descriptors();
  std::thread([] {
    EXPECT_TRUE(capture_primary_screen(1600, 900));
    inject_input_event({InputEvent::PointerMove{0.5f, 0.5f}});
    inject_input_event({InputEvent::Key{0x41, true}});
    inject_input_event({InputEvent::Key{0x41, false}});
  }).join();
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(ThreadDisplays, CaptureAndInjectionFollowTheNamedDisplay) {
  test::XvfbServer second("800x600x24");
  ASSERT_FALSE(second.display_name().empty());
  Display* other = XOpenDisplay(second.display_name().c_str());
  ASSERT_NE(other, nullptr);
  auto other_picture = test::desktop_picture_bgrx(800, 600, 4);
  ASSERT_TRUE(test::show_on_root(other, other_picture, 800, 600));

  auto first = capture_primary_screen(1600, 900);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rgb, downscale_bgra_to_rgb(picture_, 1920, 1080, 1600, 900)->rgb);
  std::size_t with_first = open_descriptors();

  auto moved = capture_primary_screen(1600, 900, second.display_name());
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->width, 800u);
  EXPECT_EQ(moved->height, 600u);
  EXPECT_EQ(moved->rgb, downscale_bgra_to_rgb(other_picture, 800, 600, 1600, 900)->rgb);
  // The connection to the first display closed as the one to the second opened.
  EXPECT_EQ(open_descriptors(), with_first);

  auto back = capture_primary_screen(1600, 900);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rgb, first->rgb);

  // Injection likewise: the pointer lands on the named display.
  inject_input_event({InputEvent::PointerMove{0.5f, 0.5f}}, second.display_name());
  Window root_return, child_return;
  int x = 0, y = 0, window_x = 0, window_y = 0;
  unsigned mask = 0;
  XQueryPointer(other, DefaultRootWindow(other), &root_return, &child_return, &x, &y, &window_x, &window_y, &mask);
  EXPECT_EQ(x, 399);
  EXPECT_EQ(y, 299);
  XCloseDisplay(other);
  // Back to DISPLAY, so no connection to the second server outlives it.
  inject_input_event({InputEvent::PointerMove{0.5f, 0.5f}});
}

TEST_F(ThreadDisplays, SharedImageReadsTheScreenInBandsOrWhole) {
  if (!XShmQueryExtension(display_)) GTEST_SKIP() << "the server offers no MIT-SHM";
  auto connection = X11Connection::open("");
  ASSERT_TRUE(connection);
  for (bool banded : {true, false}) {
    auto image = SharedImage::make(*connection, 960, 1080, banded);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->banded(), banded);
    std::vector<std::size_t> reported;
    ASSERT_TRUE(image->read(960, 0, [&](std::size_t rows) { reported.push_back(rows); }));
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), 1080u);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.size() > 1, banded);
    bool same = true;
    for (std::size_t y = 0; y < 1080 && same; ++y) {
      for (std::size_t x = 0; x < 960 && same; ++x) {
        same =
            std::memcmp(image->pixels() + y * image->row_bytes() + x * 4, &picture_[(y * 1920 + 960 + x) * 4], 3) == 0;
      }
    }
    EXPECT_TRUE(same) << (banded ? "in bands" : "whole");

    // Past the screen's edge is a failed read; the next read works again.
    EXPECT_FALSE(image->read(1000, 0, [](std::size_t) {}));
    EXPECT_TRUE(image->read(960, 0, [](std::size_t) {}));
  }
}

}  // namespace
}  // namespace tavro::platform
