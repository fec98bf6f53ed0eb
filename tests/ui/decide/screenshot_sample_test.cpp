#include "ui/decide/screenshot_sample.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tavro::ui {
namespace {

TEST(ScreenshotView, TheValueOfTheVariableChoosesTheView) {
  struct Case {
    std::optional<std::string> show;
    ScreenshotView view;
  };
  const std::vector<Case> cases = {
      {std::nullopt, ScreenshotView::Home},
      {"", ScreenshotView::Home},
      {"session", ScreenshotView::Session},
      {"sessions", ScreenshotView::Session},
      {"session-hidden-too", ScreenshotView::Session},
      {"session-Hidden", ScreenshotView::Session},
      {"session-hidden", ScreenshotView::SessionHidden},
      {"Session", ScreenshotView::Home},
      {" session", ScreenshotView::Home},
      {"about", ScreenshotView::About},
      {"About", ScreenshotView::Home},
      {"about ", ScreenshotView::Home},
      {"guide", ScreenshotView::Guide},
      {"GUIDE", ScreenshotView::Home},
      {std::string("session\xff"), ScreenshotView::Home},
      {"home", ScreenshotView::Home},
  };
  for (const Case& c : cases) EXPECT_EQ(screenshot_view(c.show), c.view) << c.show.value_or("<unset>");
  EXPECT_TRUE(shows_sample_session(ScreenshotView::Session));
  EXPECT_TRUE(shows_sample_session(ScreenshotView::SessionHidden));
  EXPECT_FALSE(shows_sample_session(ScreenshotView::About));
}

std::array<int, 4> pixel(const std::vector<std::uint8_t>& image, std::uint32_t width, std::uint32_t x,
                         std::uint32_t y) {
  const std::uint8_t* p = &image[(std::size_t{y} * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(DemoDesktopImage, GradientOverATaskBar) {
  std::vector<std::uint8_t> image = make_demo_desktop_image(1280, 720);
  ASSERT_EQ(image.size(), 1280u * 720 * 4);
  EXPECT_EQ(pixel(image, 1280, 0, 0), (std::array<int, 4>{16, 80, 154, 255}));
  EXPECT_EQ(pixel(image, 1280, 1279, 0), (std::array<int, 4>{16 + 48 * 1279 / 1280, 80, 154, 255}));
  EXPECT_EQ(pixel(image, 1280, 640, 680), (std::array<int, 4>{40, 80 + 64 * 680 / 720, 154, 255}));
  EXPECT_EQ(pixel(image, 1280, 640, 681), (std::array<int, 4>{32, 36, 44, 255}));
  EXPECT_EQ(pixel(image, 1280, 0, 719), (std::array<int, 4>{32, 36, 44, 255}));
}

TEST(DemoDesktopImage, SmallPicturesHaveNoTaskBar) {
  std::vector<std::uint8_t> tiny = make_demo_desktop_image(1, 1);
  EXPECT_EQ(pixel(tiny, 1, 0, 0), (std::array<int, 4>{16, 80, 154, 255}));
  std::vector<std::uint8_t> low = make_demo_desktop_image(4, 39);
  EXPECT_EQ(pixel(low, 4, 0, 38), (std::array<int, 4>{16, 80 + 64 * 38 / 39, 154, 255}));
  std::vector<std::uint8_t> forty = make_demo_desktop_image(4, 40);
  EXPECT_EQ(pixel(forty, 4, 0, 0), (std::array<int, 4>{16, 80, 154, 255}));
  EXPECT_EQ(pixel(forty, 4, 0, 1), (std::array<int, 4>{32, 36, 44, 255}));
}

TEST(SampleSession, ControllingPartner123456789WithThePicture) {
  auto [sender, shared] = net::new_screenshot_session_shared("k7mp2q");
  EXPECT_FALSE(sender.has_value());
  Instant now = Instant::clock::now();
  shared->with([&](net::SessionState& state) { write_sample_session(state, now); });
  net::SessionState state = shared->snapshot();
  EXPECT_TRUE(state.status.is<net::SessionStatus::Controlling>());
  EXPECT_EQ(state.partner_id, 123456789u);
  EXPECT_EQ(state.connected_since, now);
  EXPECT_EQ(state.frame_seq, 1u);
  ASSERT_TRUE(state.frame.has_value());
  EXPECT_EQ(state.frame->width, 1280u);
  EXPECT_EQ(state.frame->height, 720u);
  EXPECT_EQ(state.frame->rgba, make_demo_desktop_image(1280, 720));
  EXPECT_EQ(state.password, "k7mp2q");
  EXPECT_EQ(state.local_port, 51820);
  EXPECT_TRUE(state.allow_input);
  EXPECT_TRUE(state.chat.empty());
  EXPECT_FALSE(state.partner_addr.has_value());
}

}  // namespace
}  // namespace tavro::ui
