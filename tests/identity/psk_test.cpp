#include "identity/psk.h"

#include <gtest/gtest.h>

namespace tavro::identity {
namespace {

TEST(NormalisePassword, TrimsUnicodeWhiteSpaceThenLowerCasesFully) {
  // Each case on one line, a text of several parts in its parts.
  // clang-format off
  struct Case {
    std::string typed;
    std::string normalised;
  } cases[] = {
      {"abc234", "abc234"},
      {"  abc234 ", "abc234"},
      {"ABC234\n", "abc234"},
      {"\xC2\xA0" "abc\xE2\x80\x83", "abc"},         // no-break space, em space
      {"a b", "a b"},                                  // inner blanks stay
      {"\xC3\x84" "B", "\xC3\xA4" "b"},                // capital A with diaeresis
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},  // final sigma
      {"\xC4\xB0", "i\xCC\x87"},                       // dotted capital I: the full mapping
      {" \t\r\n", ""},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(normalise_password(c.typed), c.normalised) << c.typed;
}

TEST(DerivePsk, SamePasswordAsTypedInOtherWaysGivesTheSameKey) {
  crypto::Key32 key = derive_psk(123456789, "k7m2pq");
  EXPECT_EQ(derive_psk(123456789, "  k7m2pq  "), key);
  EXPECT_EQ(derive_psk(123456789, "K7M2PQ\n"), key);
  EXPECT_NE(derive_psk(123456780, "k7m2pq"), key);
  EXPECT_NE(derive_psk(123456789, "k7m2pr"), key);
}

TEST(DerivePsk, IdEntersAsFourLittleEndianBytes) {
  // Pins the label and the input order against an independent computation.
  crypto::Key32 key = derive_psk(1, "abcdef");
  const std::uint8_t expected[32] = {0x4a, 0xc0, 0xed, 0xbb, 0x02, 0x4b, 0x08, 0xad, 0xd3, 0xb9, 0x28,
                                     0xe8, 0xbc, 0x60, 0xe3, 0x8c, 0x50, 0x5e, 0x4e, 0x8b, 0x67, 0x60,
                                     0xd2, 0x2f, 0x1f, 0xc8, 0x4c, 0x10, 0xc4, 0xff, 0x17, 0x59};
  EXPECT_EQ(std::vector<std::uint8_t>(key.data(), key.data() + 32), std::vector<std::uint8_t>(expected, expected + 32));
}

}  // namespace
}  // namespace tavro::identity
