#include "ui/shell/drawable_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::ui {
namespace {

TEST(DrawableText, PictographsBecomeTheirStandInsAndNothingElseChanges) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"Ready to connect · ok…", "Ready to connect · ok…"},
      {"\U0001F512 03:07 · ↓ 2.0 MB ↑ 40 KB", "\uE000 03:07 · ↓ 2.0 MB ↑ 40 KB"},
      {"\U0001F4AC Chat (3)", "\uE001 Chat (3)"},
      {"\U0001F512\U0001F4AC\U0001F512", "\uE000\uE001\uE000"},
      {"\U0001F600 other emoji", "\U0001F600 other emoji"},
      {"cut \xF0\x9F\x94", "cut \xF0\x9F\x94"},
      {"not continuation \xF0\xDF\xD4\xD2", "not continuation \xF0\xDF\xD4\xD2"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(drawable_text(text), expected) << text;
}

TEST(DrawableOutsideText, ControlsAndBrokenBytesShowAsReplacementCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"100% of %s %n in %TEMP%", "100% of %s %n in %TEMP%"},
      {"two\nlines\tand a tab", "two\nlines\tand a tab"},
      {"bell\a, escape\x1B[31m, return\r", "bell\uFFFD, escape\uFFFD[31m, return\uFFFD"},
      {std::string("nul\0here", 8), "nul\uFFFDhere"},
      {"delete\x7F and next line \xC2\x85", "delete\uFFFD and next line \uFFFD"},
      {"middle dot \xC2\xB7 stays", "middle dot · stays"},
      {"broken \xFF\xFE end", "broken \uFFFD\uFFFD end"},
      {"\U0001F512 still a lock", "\uE000 still a lock"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(drawable_outside_text(text), expected) << text;
}

}  // namespace
}  // namespace tavro::ui
