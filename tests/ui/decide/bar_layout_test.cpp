#include "ui/decide/bar_layout.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/decide/character_count.h"

namespace tavro::ui {
namespace {

const TextMeasure characters = character_count;

// The texts after a dot of 2, one apart side by side, buttons 10 wide one after them.
BarRow row_to(float right) { return {2, right, 1, 1, 10}; }

TEST(BarLayout, OneRowWhereItHoldsEverythingElseOneTextAboveTheOtherBeforeTheButtons) {
  const std::string title = "123 is connected";  // 16
  const std::string line = "encrypted · 03:07";  // 17
  struct Case {
    float right;
    BarLayout expected;
  };
  const std::vector<Case> cases = {
      {60, {false, {title, false}, {line, false}, 36}},
      // Exactly as wide as the row with its buttons.
      {47, {false, {title, false}, {line, false}, 36}},
      {46, {true, {title, false}, {line, false}, 19}},
      // The longer text on its own line just fits before the buttons.
      {30, {true, {title, false}, {line, false}, 19}},
      // Narrower still: each line cut before the buttons, its whole text for hovering.
      {29, {true, {title, false}, {"encrypted · 03:…", true}, 18}},
      {20, {true, {"123 is…", true}, {"encryp…", true}, 9}},
      {5, {true, {"…", true}, {"…", true}, 3}},
  };
  for (const Case& c : cases) {
    BarLayout layout = bar_layout({title, characters}, {line, characters}, row_to(c.right));
    EXPECT_EQ(layout, c.expected) << c.right;
    if (c.right >= 2 + 1 + 1 + 10) {
      EXPECT_LE(layout.texts_right + 1 + 10, c.right) << "the texts reach the buttons at " << c.right;
    }
  }
}

TEST(BarLayout, EachTextIsMeasuredInItsOwnFont) {
  // The first text twice as wide a character: 2 + 32 + 1 + 17 + 1 + 10 is 63.
  TextMeasure twice = [](std::string_view text) { return 2 * character_count(text); };
  EXPECT_FALSE(bar_layout({"123 is connected", twice}, {"encrypted · 03:07", characters}, row_to(63)).two_lines);
  EXPECT_TRUE(bar_layout({"123 is connected", twice}, {"encrypted · 03:07", characters}, row_to(62)).two_lines);
}

}  // namespace
}  // namespace tavro::ui
