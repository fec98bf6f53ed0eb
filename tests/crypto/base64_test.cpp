#include <gtest/gtest.h>

#include "crypto/base64.h"

namespace tavro::crypto {
namespace {

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(base64_encode(as_bytes("")), "");
  EXPECT_EQ(base64_encode(as_bytes("f")), "Zg==");
  EXPECT_EQ(base64_encode(as_bytes("fo")), "Zm8=");
  EXPECT_EQ(base64_encode(as_bytes("foo")), "Zm9v");
  const std::uint8_t high[] = {0xfb, 0xff};
  EXPECT_EQ(base64_encode(high), "+/8=");
}

TEST(Base64, DecodesOnlyTheWholeCanonicalText) {
  EXPECT_EQ(base64_decode("Zm8="), Bytes({'f', 'o'}));
  EXPECT_EQ(base64_decode(""), Bytes());
  EXPECT_EQ(base64_decode("+/8="), Bytes({0xfb, 0xff}));
  for (const char* bad : {"Zm8", "Zm9=", "Zm8= ", " Zm8=", "Zm8==", "Zm-8", "Zm8=Zg==", "Z", "Zm\n8="}) {
    EXPECT_FALSE(base64_decode(bad)) << bad;
  }
}

}  // namespace
}  // namespace tavro::crypto
