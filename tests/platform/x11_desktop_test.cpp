// Capture and injection against a real X server (run by run_under_xvfb.sh on a 1920x1080
// screen, with and without MIT-SHM): a known picture on the root window must come back
// exactly, and injected events must reach a window of this test.
// GoogleTest before Xlib, whose macros (None, Bool) would break its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
// clang-format on
#include <poll.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/downscale.h"
#include "platform/input_injection.h"
#include "platform/screen_capture.h"
#include "support/desktop_picture.h"
#include "support/x11_root_picture.h"

namespace tavro::platform {
namespace {

class X11Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr) << "no display in DISPLAY";
    ASSERT_EQ(DisplayWidth(display_, 0), 1920);
    ASSERT_EQ(DisplayHeight(display_, 0), 1080);
  }
  void TearDown() override {
    if (display_ != nullptr) XCloseDisplay(display_);
  }

  Display* display_ = nullptr;
};

TEST_F(X11Desktop, CapturesThePrimaryMonitorScaledToTheMaximum) {
  auto picture = test::desktop_picture_bgrx(1920, 1080);
  auto expected = downscale_bgra_to_rgb(picture, 1920, 1080, 1600, 900);
  ASSERT_TRUE(test::show_on_root(display_, picture, 1920, 1080));

  auto frame = capture_primary_screen(1600, 900);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 1600u);
  EXPECT_EQ(frame->height, 900u);
  EXPECT_EQ(frame->rgb, expected->rgb);

  // The second capture reuses this thread's connection and image and sees the new picture.
  auto changed = test::desktop_picture_bgrx(1920, 1080, 7);
  ASSERT_TRUE(test::show_on_root(display_, changed, 1920, 1080));
  auto again = capture_primary_screen(1920, 1080);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->width, 1920u);
  EXPECT_EQ(again->rgb, downscale_bgra_to_rgb(changed, 1920, 1080, 1920, 1080)->rgb);
}

// A primary monitor on the right half of the screen, made with RandR's monitor list.
class RightHalfMonitor {
 public:
  explicit RightHalfMonitor(Display* display) : display_(display) {
    XRRMonitorInfo* monitor = XRRAllocateMonitor(display, 0);
    name_ = XInternAtom(display, "TAVRO-TEST-RIGHT", False);
    monitor->name = name_;
    monitor->primary = True;
    monitor->x = 960;
    monitor->y = 0;
    monitor->width = 960;
    monitor->height = 1080;
    monitor->mwidth = 250;
    monitor->mheight = 280;
    XRRSetMonitor(display, DefaultRootWindow(display), monitor);
    XFree(monitor);
    XSync(display, False);
  }
  ~RightHalfMonitor() {
    XRRDeleteMonitor(display_, DefaultRootWindow(display_), name_);
    XSync(display_, False);
  }

 private:
  Display* display_;
  Atom name_;
};

TEST_F(X11Desktop, CapturesOnlyThePrimaryMonitor) {
  auto picture = test::desktop_picture_bgrx(1920, 1080, 3);
  ASSERT_TRUE(test::show_on_root(display_, picture, 1920, 1080));
  RightHalfMonitor monitor(display_);

  auto frame = capture_primary_screen(1600, 900);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 800u);
  EXPECT_EQ(frame->height, 900u);
  std::span<const std::uint8_t> right_half(picture.data() + 960 * 4, picture.size() - 960 * 4);
  EXPECT_EQ(frame->rgb, downscale_bgra_to_rgb(right_half, 960, 1080, 1600, 900, 1920 * 4)->rgb);
}

// A window over the whole screen that takes the keyboard focus and records what arrives.
class InputWatcher {
 public:
  explicit InputWatcher(Display* display) : display_(display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask =
        PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    window_ = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1920, 1080, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display, window_);
    XEvent event;
    while (next_event(event) && event.type != MapNotify) {
    }
    XSetInputFocus(display, window_, RevertToParent, CurrentTime);
    XSync(display, False);
    drain();
  }
  ~InputWatcher() {
    XDestroyWindow(display_, window_);
    XSync(display_, False);
  }

  // The next input event, or none after a generous wait.
  std::optional<XEvent> next_input() {
    XEvent event;
    while (next_event(event)) {
      if (event.type == MotionNotify || event.type == ButtonPress || event.type == ButtonRelease ||
          event.type == KeyPress || event.type == KeyRelease) {
        return event;
      }
    }
    return std::nullopt;
  }

  void drain() {
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

 private:
  bool next_event(XEvent& event) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (XPending(display_) == 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{.fd = ConnectionNumber(display_), .events = POLLIN, .revents = 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
    XNextEvent(display_, &event);
    return true;
  }

  Display* display_;
  Window window_;
};

struct Position {
  int x, y;
};

void expect_motion(InputWatcher& watcher, Position expected) {
  auto event = watcher.next_input();
  ASSERT_TRUE(event);
  ASSERT_EQ(event->type, MotionNotify);
  EXPECT_EQ(event->xmotion.x_root, expected.x);
  EXPECT_EQ(event->xmotion.y_root, expected.y);
}

void expect_button(InputWatcher& watcher, int type, unsigned button) {
  auto event = watcher.next_input();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->type, type);
  EXPECT_EQ(event->xbutton.button, button);
}

void expect_key(Display* display, InputWatcher& watcher, int type, KeySym keysym, unsigned state_mask = 0) {
  auto event = watcher.next_input();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->type, type);
  EXPECT_EQ(event->xkey.keycode, XKeysymToKeycode(display, keysym)) << XKeysymToString(keysym);
  if (state_mask != 0) {
    EXPECT_EQ(event->xkey.state & state_mask, state_mask);
  }
}

TEST_F(X11Desktop, PointerMovesLandOnThePrimaryMonitorBounded) {
  InputWatcher watcher(display_);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  inject_input_event({InputEvent::PointerMove{0.25f, 0.25f}});
  expect_motion(watcher, {479, 269});
  inject_input_event({InputEvent::PointerMove{-0.5f, nan}});
  expect_motion(watcher, {0, 0});
  inject_input_event({InputEvent::PointerMove{1.7f, 2.0f}});
  expect_motion(watcher, {1919, 1079});
  inject_input_event({InputEvent::PointerMove{0.5f, 0.5f}});
  expect_motion(watcher, {959, 539});
  {
    RightHalfMonitor monitor(display_);
    inject_input_event({InputEvent::PointerMove{0.0f, 0.0f}});
    expect_motion(watcher, {960, 0});
  }
}

TEST_F(X11Desktop, ButtonsAndWheel) {
  InputWatcher watcher(display_);
  inject_input_event({InputEvent::PointerMove{0.1f, 0.1f}});
  watcher.next_input();
  const struct {
    std::uint8_t button;
    unsigned x_button;
  } buttons[] = {{0, 1}, {1, 3}, {2, 2}, {7, 2}};
  for (auto b : buttons) {
    inject_input_event({InputEvent::Button{b.button, true}});
    expect_button(watcher, ButtonPress, b.x_button);
    inject_input_event({InputEvent::Button{b.button, false}});
    expect_button(watcher, ButtonRelease, b.x_button);
  }
  inject_input_event({InputEvent::Wheel{120}});
  expect_button(watcher, ButtonPress, 4);
  expect_button(watcher, ButtonRelease, 4);
  inject_input_event({InputEvent::Wheel{-240}});
  for (int notch = 0; notch < 2; ++notch) {
    expect_button(watcher, ButtonPress, 5);
    expect_button(watcher, ButtonRelease, 5);
  }
}

TEST_F(X11Desktop, KeysByVirtualKeyCode) {
  InputWatcher watcher(display_);
  inject_input_event({InputEvent::Key{0x10, true}});
  expect_key(display_, watcher, KeyPress, XK_Shift_L);
  inject_input_event({InputEvent::Key{0x41, true}});
  expect_key(display_, watcher, KeyPress, XK_a, ShiftMask);
  inject_input_event({InputEvent::Key{0x41, false}});
  expect_key(display_, watcher, KeyRelease, XK_a, ShiftMask);
  inject_input_event({InputEvent::Key{0x10, false}});
  expect_key(display_, watcher, KeyRelease, XK_Shift_L);

  // A code without a key sends nothing: the next event is the Delete after it.
  inject_input_event({InputEvent::Key{0x2F, true}});
  inject_input_event({InputEvent::Key{0x2E, true}});
  expect_key(display_, watcher, KeyPress, XK_Delete);
  inject_input_event({InputEvent::Key{0x2E, false}});
  expect_key(display_, watcher, KeyRelease, XK_Delete);

  for (auto [vk, keysym] : {std::pair{0x5B, XK_Super_L}, {0x70, XK_F1}, {0xBA, XK_semicolon}, {0x0D, XK_Return}}) {
    inject_input_event({InputEvent::Key{static_cast<std::uint16_t>(vk), true}});
    expect_key(display_, watcher, KeyPress, keysym);
    inject_input_event({InputEvent::Key{static_cast<std::uint16_t>(vk), false}});
    expect_key(display_, watcher, KeyRelease, keysym);
  }
}

}  // namespace
}  // namespace tavro::platform
