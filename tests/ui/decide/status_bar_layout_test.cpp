#include "ui/decide/status_bar_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/decide/character_count.h"

namespace tavro::ui {
namespace {

// Seven points a character: the status bar's body text, near enough.
float seven_each(std::string_view text) { return 7 * character_count(text); }

const std::string kNotFound =
    "Partner not found on this network. Internet relay: This PC hasn't joined the internet relay yet.";
const std::string kRetrying = "● Relay retrying…";

// The row inside the status bar's 12-point margins, the text after its 10-point dot and a
// spacing of 8.
StatusBarRow row_in_window(float window_width) { return {12 + 10 + 8, window_width - 12, 8, seven_each(kRetrying)}; }

TEST(StatusBarLayout, TheRelayIndicatorKeepsTheRightEdgeAndTheStatusLineStopsBeforeIt) {
  struct Case {
    std::string text;
    float window_width;
    StatusBarLayout expected;
  };
  const std::vector<Case> cases = {
      // The minimum size: 620 points; the indicator takes 17 characters (119 points) from 608.
      {kNotFound, 620, {{"Partner not found on this network. Internet relay: This PC hasn…", true}, 489}},
      {kNotFound, 720, {{"Partner not found on this network. Internet relay: This PC hasn't joined the…", true}, 589}},
      {kNotFound, 1200, {{kNotFound, false}, 1069}},
      {"Ready to connect", 620, {{"Ready to connect", false}, 489}},
      // Narrower than both: the indicator follows the shortest cut form.
      {kNotFound, 100, {{"…", true}, 12 + 10 + 8 + 7 + 8}},
  };
  for (const Case& c : cases) {
    StatusBarLayout layout = status_bar_layout(c.text, row_in_window(c.window_width), seven_each);
    EXPECT_EQ(layout, c.expected) << c.window_width;
    // Never over each other.
    StatusBarRow row = row_in_window(c.window_width);
    EXPECT_LE(row.text_left + seven_each(layout.status_text.text) + row.spacing, layout.indicator_left)
        << c.window_width;
  }
}

}  // namespace
}  // namespace tavro::ui
