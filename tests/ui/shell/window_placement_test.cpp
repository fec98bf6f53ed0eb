#include "ui/shell/window_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::ui {
namespace {

TEST(WindowPlacement, AGrownWindowMovesAsLittleAsKeepsItWithinTheUsableArea) {
  const ScreenBox full_hd{0, 0, 1920, 1080};
  // A task bar of 40 pixels along the bottom.
  const ScreenBox above_task_bar{0, 0, 1920, 1040};
  const FrameExtents none{};
  const FrameExtents title_bar{24, 1, 1, 1};
  struct Case {
    const char* what;
    ScreenBox inner;
    FrameExtents frame;
    ScreenBox usable;
    std::optional<ScreenPoint> expected;
  };
  const std::vector<Case> cases = {
      // 720 by 460 centred on the screen, grown to 1200 by 780 where it was.
      {"centred, grown", {600, 310, 1200, 780}, none, full_hd, ScreenPoint{600, 300}},
      {"centred, grown, framed", {600, 310, 1200, 780}, title_bar, full_hd, ScreenPoint{600, 299}},
      {"above a task bar", {600, 310, 1200, 780}, title_bar, above_task_bar, ScreenPoint{600, 259}},
      {"beyond the right edge", {1000, 100, 1200, 780}, title_bar, full_hd, ScreenPoint{719, 100}},
      {"beyond both", {1500, 900, 1200, 780}, none, full_hd, ScreenPoint{720, 300}},
      {"already within", {100, 100, 1200, 780}, title_bar, full_hd, std::nullopt},
      {"touching the edges", {1, 24, 1918, 1055}, title_bar, full_hd, std::nullopt},
      // Larger than the area: its title bar stays on the screen.
      {"larger than the screen", {300, 300, 1200, 780}, title_bar, {0, 0, 1024, 768}, ScreenPoint{1, 24}},
      {"off the top left", {-50, -10, 720, 460}, title_bar, full_hd, ScreenPoint{1, 24}},
      // A second display to the right of the first.
      {"on a second display", {2600, 500, 1200, 780}, none, {1920, 0, 1280, 1024}, ScreenPoint{2000, 244}},
  };
  for (const Case& c : cases) EXPECT_EQ(position_within(c.inner, c.frame, c.usable), c.expected) << c.what;
}

}  // namespace
}  // namespace tavro::ui
