#include "identity/password.h"

#include <gtest/gtest.h>

#include "identity/constants.h"

namespace tavro::identity {
namespace {

TEST(MakePassword, EachCharacterIsTheAlphabetEntryOfOneDraw) {
  std::vector<std::uint32_t> bounds;
  std::uint32_t next = 0;
  auto counting_draw = [&](std::uint32_t upper_bound) {
    bounds.push_back(upper_bound);
    return next++ * 6;
  };
  EXPECT_EQ(make_password(counting_draw, 6), "agpv39");
  EXPECT_EQ(bounds, std::vector<std::uint32_t>(6, 31));
}

TEST(NewPassword, SixCharactersFromTheAlphabet) {
  for (int i = 0; i < 200; ++i) {
    std::string password = new_password();
    ASSERT_EQ(password.size(), 6u);
    for (char c : password) ASSERT_NE(kPasswordAlphabet.find(c), std::string_view::npos) << password;
  }
}

}  // namespace
}  // namespace tavro::identity
