#include "ui/decide/window_spots.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::ui {
namespace {

TEST(WindowSpots, TheSecondOfTheTwoWindowsOpensBesideTheOtherWithinTheWindow) {
  struct Case {
    const char* what;
    float viewport_width;
    float width;
    std::optional<float> other_centre_x;
    float expected;
  };
  const std::vector<Case> cases = {
      {"alone", 720, 460, std::nullopt, 360},
      {"the guide beside the About window", 720, 460, 360, 480},
      {"the About window beside the guide", 720, 420, 360, 480},
      {"the other a little off the centre", 720, 420, 360 + 59, 480},
      // The other beside already, or dragged away: the centre is free.
      {"the other beside", 720, 420, 480, 360},
      {"the other dragged away", 720, 420, 100, 360},
      // Not beyond the right edge: at the minimum size the guide ends at it.
      {"at the minimum size", 620, 460, 310, 390},
      {"in the session's size", 1200, 460, 600, 720},
      // A window too narrow for both keeps its left edge.
      {"too narrow", 400, 460, 200, 230},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(opening_centre_x(0, c.viewport_width, c.width, c.other_centre_x), c.expected) << c.what;
  }
  EXPECT_FLOAT_EQ(opening_centre_x(1000, 720, 460, 1360), 1480);
}

TEST(WindowSpots, AWindowThatWouldReachBelowTheWindowMovesUpAsFarAsItMust) {
  struct Case {
    const char* what;
    float top, height, expected;
  };
  const std::vector<Case> cases = {
      {"the guide in the home size", 40, 422, 38},
      {"a short window", 40, 250, 40},
      {"ending at the bottom", 40, 420, 40},
      {"taller than the window: its top stays in", 40, 500, 0},
      {"dragged down", 300, 250, 210},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(top_within(c.top, c.height, 0, 460), c.expected) << c.what;
  EXPECT_FLOAT_EQ(top_within(140, 422, 100, 560), 138);
}

}  // namespace
}  // namespace tavro::ui
