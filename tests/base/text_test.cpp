#include "base/text.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(Utf8, ValidityTable) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"card,software", true},
      {"\xC3\xA4", true},           // U+00E4
      {"\xF0\x9F\x96\xA5", true},   // U+1F5A5
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},      // U+D800, a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},              // stray continuation byte
      {"ab\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

TEST(Utf8, CharacterAtTable) {
  struct Case {
    std::string text;
    std::size_t at;
    char32_t code_point;
    std::size_t bytes;
  } cases[] = {
      {"a", 0, U'a', 1},
      {"x\xC3\xA4", 1, U'\u00E4', 2},
      {"\xC5\xBC", 0, U'\u017C', 2},      // ż
      {"\xE2\x82\xAC", 0, U'\u20AC', 3},  // €
      {"\xE4\xBD\xA0", 0, U'\u4F60', 3},  // 你
      {"\xEF\xBF\xBD", 0, U'\uFFFD', 3},
      {"\xF0\x9F\x92\xAC", 0, U'\U0001F4AC', 4},
      {"\xE4\xBD", 0, U'\uFFFD', 2},      // cut short: the part read as one
      {"\xC0\xAF", 0, U'\uFFFD', 1},      // overlong: each byte apart
      {"\xED\xA0\x80", 0, U'\uFFFD', 1},  // a surrogate
      {"\x80", 0, U'\uFFFD', 1},
  };
  for (const auto& c : cases) {
    Utf8Character read = utf8_character_at(c.text, c.at);
    EXPECT_EQ(read.code_point, c.code_point) << c.text;
    EXPECT_EQ(read.bytes, c.bytes) << c.text;
  }
}

TEST(Split, KeepsEmptyPiecesAndBlanks) {
  EXPECT_EQ(split_at("card,software", ','), (std::vector<std::string>{"card", "software"}));
  EXPECT_EQ(split_at("", ','), (std::vector<std::string>{""}));
  EXPECT_EQ(split_at(",,", ','), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(split_at(" card,", ','), (std::vector<std::string>{" card", ""}));
}

TEST(FirstCharacters, WholeSequencesAndAnEllipsisWhenCut) {
  EXPECT_EQ(first_characters("abcdef", 4), "abcd…");
  EXPECT_EQ(first_characters("abcd", 4), "abcd");
  EXPECT_EQ(first_characters("", 4), "");
  EXPECT_EQ(first_characters("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA4", 4), "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F…");
}

}  // namespace
}  // namespace tavro
