#include "identity/id.h"

#include <gtest/gtest.h>

#include "crypto/random.h"

namespace tavro::identity {
namespace {

TEST(ParseTypedId, AcceptsNineDigitsWithBlanksAndDashesAnywhere) {
  struct Case {
    std::string text;
    std::optional<Id> expected;
  } cases[] = {
      {"123 456 789", 123456789},
      {"123-456-789", 123456789},
      {"  123456789", 123456789},
      {"1-2-3-4-5-6-7-8-9", 123456789},
      {"000 000 001", 1},
      {"123456789- ", 123456789},
      {"12345678", std::nullopt},
      {"1234567890", std::nullopt},
      {"1234a56789", std::nullopt},
      {"123\t456 789", std::nullopt},
      {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93\xEF\xBC\x94\xEF\xBC\x95\xEF\xBC\x96\xEF\xBC\x97\xEF\xBC\x98\xEF\xBC\x99",
       std::nullopt},  // full-width digits
      {"123 456 789\xEF\xBC\x91", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_typed_id(c.text), c.expected) << "'" << c.text << "'";
}

TEST(FormatId, ZeroPaddedInThreeGroups) {
  EXPECT_EQ(format_id(1), "000 000 001");
  EXPECT_EQ(format_id(12345678), "012 345 678");
  EXPECT_EQ(format_id(999999999), "999 999 999");
  EXPECT_EQ(parse_typed_id(format_id(4711)), 4711u);
}

TEST(KeepDigits, KeepsOnlyAsciiDigitsInOrder) {
  EXPECT_EQ(keep_digits("a1-2 3\xEF\xBC\x94z"), "123");
  EXPECT_EQ(keep_digits(""), "");
}

TEST(IdFromPublicKey, AlwaysNineDigitsWithoutALeadingZero) {
  crypto::PublicKey key{};
  for (int i = 0; i < 2000; ++i) {
    crypto::random_bytes(std::span(key.data(), key.size()));
    Id id = id_from_public_key(key);
    ASSERT_GE(id, 100000000u);
    ASSERT_LE(id, 999999999u);
  }
}

TEST(IdFromPublicKey, IsFixedForEveryInstallation) {
  // Pins the label and the reduction: installations that disagree here cannot find each other.
  crypto::PublicKey zeros{};
  std::array<std::uint8_t, crypto::PublicKey::kBytes> counting_bytes{};
  for (std::size_t i = 0; i < counting_bytes.size(); ++i) counting_bytes[i] = static_cast<std::uint8_t>(i);
  crypto::PublicKey counting(counting_bytes);
  EXPECT_EQ(id_from_public_key(zeros), 320490464u);
  EXPECT_EQ(id_from_public_key(counting), 294973426u);
}

}  // namespace
}  // namespace tavro::identity
