#include "ui/decide/text_fitting.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/decide/character_count.h"

namespace tavro::ui {
namespace {

// One point a character.
const TextMeasure characters = character_count;

TEST(FitToWidth, WholeWhenItFitsElseTheLongestBeginningWithTheCutMark) {
  struct Case {
    std::string text;
    float width;
    FittedText expected;
  };
  const std::vector<Case> cases = {
      {"Ready to connect", 20, {"Ready to connect", false}},
      {"Ready to connect", 16, {"Ready to connect", false}},
      {"Ready to connect", 15, {"Ready to conne…", true}},
      // The blank before the mark goes.
      {"Ready to connect", 10, {"Ready to…", true}},
      {"Ready to connect", 9, {"Ready to…", true}},
      {"Ready to connect", 8, {"Ready t…", true}},
      // Whole characters only.
      {"Zażółć gęślą jaźń", 7, {"Zażółć…", true}},
      {"€€€€", 3, {"€€…", true}},
      {"abc", 1, {"…", true}},
      {"abc", 0, {"…", true}},
      {"", 0, {"", false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_to_width(c.text, c.width, characters), c.expected) << c.text << " " << c.width;
  }
}

TEST(WrapAtBlanks, BreaksOnlyAtBlanksAndLineFeedsSoQuotesStayWithTheirWords) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    float width;
    Lines expected;
  };
  const std::vector<Case> cases = {
      // The toolkit would end the first line after "?" and start the next with the quote.
      {"to make changes?\", Windows shows", 16, {"to make", "changes?\",", "Windows shows"}},
      {"allow this app to make changes?\", Windows shows", 32, {"allow this app to make", "changes?\", Windows shows"}},
      // An opening quote stays with its word too.
      {"Click \"Update / restart helper\".", 10, {"Click", "\"Update /", "restart", "helper\"."}},
      {"one two\nthree", 100, {"one two", "three"}},
      {"first line\n\nafter an empty one", 100, {"first line", "", "after an empty one"}},
      // Blanks at a break are dropped.
      {"aaa  bbb", 4, {"aaa", "bbb"}},
      {"fits", 4, {"fits"}},
      // A word wider than a line is broken between its characters.
      {"abcdefghij xy", 4, {"abcd", "efgh", "ij", "xy"}},
      {"ąęćźżńół", 3, {"ąęć", "źżń", "ół"}},
      {"", 10, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_at_blanks(c.text, c.width, characters), c.expected) << c.text;
}

}  // namespace
}  // namespace tavro::ui
