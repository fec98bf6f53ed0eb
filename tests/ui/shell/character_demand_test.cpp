#include "ui/shell/character_demand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::ui {
namespace {

TEST(CharacterDemand, WhatATextBringsIsNewOnceInTheOrderNoted) {
  const std::vector<std::pair<std::string, std::u32string>> cases = {
      {"", U""},
      {"Ready to connect · ok", U""},  // Basic Latin and Latin-1 are always there
      {"Zażółć", U"żłć"},              // ó is Latin-1
      {"ąą ąą", U"ą"},
      {"€ 5 – 6 €", U"€–"},
      {"Привет", U"Привет"},
      {"你好，世界", U"你好，世界"},
      {"\U0001F600 \U00020000 lock \U0001F512", U""},  // above U+FFFF: the toolkit cannot hold them
      {"broken \xE4\xBD end", U"\uFFFD"},
  };
  for (const auto& [text, expected] : cases) {
    CharacterDemand demand;
    demand.note(text);
    std::vector<char32_t> taken = demand.take_new();
    EXPECT_EQ(std::u32string(taken.begin(), taken.end()), expected) << text;
    EXPECT_FALSE(demand.has_new()) << text;
  }
}

TEST(CharacterDemand, ATakenCharacterIsNotNewAgainAndAnAnsweredOneNever) {
  CharacterDemand demand;
  demand.note("ść");
  EXPECT_EQ(demand.take_new(), (std::vector<char32_t>{U'ś', U'ć'}));
  // Drawn again in the next frame, before the fonts answered: not asked twice.
  demand.note("ść");
  EXPECT_FALSE(demand.has_new());
  demand.answer(U'ś');
  demand.note("ść");
  EXPECT_FALSE(demand.has_new());
  EXPECT_TRUE(demand.answered(U'ś'));
  EXPECT_FALSE(demand.answered(U'ć'));

  demand.forget_answers();
  EXPECT_FALSE(demand.answered(U'ś'));
  EXPECT_TRUE(demand.answered(U'é'));
  demand.note("ść");
  EXPECT_EQ(demand.take_new(), (std::vector<char32_t>{U'ś', U'ć'}));
}

}  // namespace
}  // namespace tavro::ui
