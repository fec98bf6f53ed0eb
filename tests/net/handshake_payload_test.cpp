#include <gtest/gtest.h>

#include "crypto/test_hex.h"
#include "net/handshake_payload.h"

namespace tavro::net {
namespace {

using test::from_hex;
using test::to_hex;

constexpr identity::Id kResponderId = 222333444;

TEST(InitPayload, Layout) {
  EXPECT_EQ(to_hex(build_init_payload({.own_id = 0x01020304, .target_id = 0x05060708, .relay_partner_id = 0})),
            "040302010807060500000000");
}

TEST(InitPayload, ShortPayloadTable) {
  struct Case {
    const char* payload;
    std::optional<InitiatorClaim> expected;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"010000", std::nullopt},
      {"01000000", InitiatorClaim{1, kResponderId, 1}},
      {"01000000020000", InitiatorClaim{1, kResponderId, 1}},
      {"0100000002000000", InitiatorClaim{1, 2, 1}},
      {"0100000002000000030000", InitiatorClaim{1, 2, 1}},
      {"010000000200000000000000", InitiatorClaim{1, 2, 1}},
      {"010000000200000003000000", InitiatorClaim{1, 2, 3}},
      {"010000000200000003000000ffff", InitiatorClaim{1, 2, 3}},
  };
  for (const Case& c : cases) {
    auto claim = read_init_payload(from_hex(c.payload), kResponderId);
    ASSERT_EQ(claim.has_value(), c.expected.has_value()) << c.payload;
    if (!claim) continue;
    EXPECT_EQ(claim->claimed_id, c.expected->claimed_id) << c.payload;
    EXPECT_EQ(claim->target_id, c.expected->target_id) << c.payload;
    EXPECT_EQ(claim->display_id, c.expected->display_id) << c.payload;
  }
}

}  // namespace
}  // namespace tavro::net
