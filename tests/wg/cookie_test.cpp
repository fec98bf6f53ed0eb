#include <gtest/gtest.h>

#include "crypto/blake2s.h"
#include "crypto/test_hex.h"
#include "wg/cookie.h"
#include "wg/handshake.h"
#include "wg/handshake_load.h"
#include "wg/keys.h"
#include "wg/support/test_engines.h"

namespace tavro::wg {
namespace {

using namespace std::chrono_literals;
using tavro::test::to_hex;

const UdpEndpoint kInitiator{test::ipv4(192, 168, 1, 2), 40000};
const Instant kStart = Instant() + std::chrono::hours(1000);

// The hub answers the PC with a cookie; the PC's next initiation carries mac2.
struct CookieExchange : ::testing::Test {
  WireGuardConfig pc = test::pc_config();
  HandshakeKeys pc_keys = handshake_keys(pc);
  HandshakeKeys hub_keys = handshake_keys(test::hub_config());
  CookieChecker hub;
  CookieJar jar;

  crypto::Bytes initiation(std::uint32_t index, Instant now) {
    crypto::Bytes datagram = create_initiation(pc, pc_keys, index, tai64n(std::chrono::system_clock::now()))->datagram;
    seal_mac2(jar, datagram, now);
    return datagram;
  }
  crypto::Bytes reply_to(const crypto::Bytes& datagram, const UdpEndpoint& from, Instant now) {
    auto sent = parse_initiation(datagram);
    return cookie_reply(hub.cookie_for(from, now), sent->sender_index, sent->mac1, hub_keys.cookie_out);
  }
  bool hub_takes_mac2(const crypto::Bytes& datagram, const UdpEndpoint& from, Instant now) {
    auto sent = parse_initiation(datagram);
    return mac2_matches(hub.cookie_for(from, now), sent->mac2_covered, sent->mac2);
  }
};

TEST_F(CookieExchange, ReplyLayoutAndWhatOpensIt) {
  crypto::Bytes first = initiation(0x11223344, kStart);
  EXPECT_EQ(crypto::Bytes(first.begin() + 132, first.end()), crypto::Bytes(16, 0));  // no cookie yet
  crypto::Bytes reply = reply_to(first, kInitiator, kStart);
  ASSERT_EQ(reply.size(), 64u);
  EXPECT_EQ(to_hex(crypto::ByteView(reply).first(8)), "0300000044332211");
  auto parsed = parse_cookie_reply(reply);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->receiver_index, 0x11223344u);
  EXPECT_EQ(parsed->sealed_cookie.size(), 56u);  // 24-byte nonce, 16-byte cookie, 16-byte tag

  // Only the peer's cookie key and the mac1 of the message it answers open it.
  CookieJar other_message = jar;
  other_message.last_mac1->at(0) ^= 1;
  EXPECT_FALSE(take_cookie(other_message, *parsed, pc_keys.cookie_in, kStart));
  EXPECT_FALSE(take_cookie(jar, *parsed, hub_keys.cookie_in, kStart));  // keyed by the PC's own key
  crypto::Bytes broken = reply;
  broken[40] ^= 1;
  EXPECT_FALSE(take_cookie(jar, *parse_cookie_reply(broken), pc_keys.cookie_in, kStart));
  CookieJar sent_nothing;
  EXPECT_FALSE(take_cookie(sent_nothing, *parsed, pc_keys.cookie_in, kStart));
  EXPECT_FALSE(jar.cookie);
  EXPECT_TRUE(take_cookie(jar, *parsed, pc_keys.cookie_in, kStart));
  // The hub seals with the key of its own public key, which is the PC's key for opening.
  EXPECT_EQ(pc_keys.cookie_in, crypto::blake2s_256({crypto::as_bytes("cookie--"), hub_keys.own_public_key.view()}));
  EXPECT_EQ(pc_keys.cookie_in, hub_keys.cookie_out);
}

TEST_F(CookieExchange, Mac2CoversTheMessageUpToItAndTheSourceAddressAndPort) {
  crypto::Bytes first = initiation(1, kStart);
  ASSERT_TRUE(take_cookie(jar, *parse_cookie_reply(reply_to(first, kInitiator, kStart)), pc_keys.cookie_in, kStart));
  crypto::Bytes second = initiation(2, kStart + 5s);
  // mac2 is the keyed BLAKE2s-128 of bytes 0 to 131 under the cookie.
  Mac expected{};
  crypto::blake2s_keyed_into(*jar.cookie, crypto::ByteView(second).first(132), expected);
  EXPECT_EQ(crypto::Bytes(second.begin() + 132, second.end()), crypto::Bytes(expected.begin(), expected.end()));
  EXPECT_TRUE(hub_takes_mac2(second, kInitiator, kStart + 5s));

  struct Case {
    const char* what;
    std::size_t flipped;
    UdpEndpoint from;
  };
  const Case refused[] = {
      {"another address", 0, {kInitiator.address + 1, kInitiator.port}},
      {"another port", 0, {kInitiator.address, static_cast<std::uint16_t>(kInitiator.port + 1)}},
      {"a changed mac1", 131, kInitiator},
      {"a changed body", 40, kInitiator},
      {"a changed mac2", 147, kInitiator},
  };
  for (const Case& c : refused) {
    crypto::Bytes changed = second;
    if (c.flipped) changed[c.flipped] ^= 1;
    EXPECT_FALSE(hub_takes_mac2(changed, c.from, kStart + 5s)) << c.what;
  }
  EXPECT_FALSE(hub_takes_mac2(first, kInitiator, kStart + 5s)) << "a zero mac2";
}

TEST_F(CookieExchange, TheSecretIsRenewedAfter120sAndTheJarUsesACookieFor120s) {
  crypto::Bytes first = initiation(1, kStart);
  ASSERT_TRUE(take_cookie(jar, *parse_cookie_reply(reply_to(first, kInitiator, kStart)), pc_keys.cookie_in, kStart));
  EXPECT_TRUE(hub_takes_mac2(initiation(2, kStart + 120s), kInitiator, kStart + 120s));
  crypto::Bytes late = initiation(3, kStart + 120s);
  EXPECT_FALSE(hub_takes_mac2(late, kInitiator, kStart + 121s)) << "the secret was renewed";
  // A new cookie from the new secret works again.
  ASSERT_TRUE(take_cookie(jar, *parse_cookie_reply(reply_to(late, kInitiator, kStart + 121s)), pc_keys.cookie_in,
                          kStart + 121s));
  EXPECT_TRUE(hub_takes_mac2(initiation(4, kStart + 122s), kInitiator, kStart + 122s));
  // The jar stops using the cookie once it is more than 120 s old.
  crypto::Bytes stale = initiation(5, kStart + 121s + 120s + 1ms);
  EXPECT_EQ(crypto::Bytes(stale.begin() + 132, stale.end()), crypto::Bytes(16, 0));
  EXPECT_EQ(crypto::Bytes(jar.last_mac1->begin(), jar.last_mac1->end()),
            crypto::Bytes(stale.begin() + 116, stale.begin() + 132));
}

TEST(InitiationLoad, MoreThanTwentyInASecondIsLoadUntilAQuietSecond) {
  InitiationLoad load;
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(load.count(kStart + i * 40ms)) << i;
  EXPECT_TRUE(load.count(kStart + 900ms));
  EXPECT_TRUE(load.count(kStart + 1500ms));   // the second before held 21
  EXPECT_FALSE(load.count(kStart + 2100ms));  // the second before held 1
  for (int i = 0; i < 20; ++i) load.count(kStart + 2200ms + i * 1ms);
  EXPECT_TRUE(load.count(kStart + 2999ms));
  EXPECT_FALSE(load.count(kStart + 5s));  // after a silent second
}

TEST(AddressRateLimiter, TwentyASecondInBurstsOfFivePerAddress) {
  AddressRateLimiter limiter;
  const std::uint32_t a = test::ipv4(10, 0, 0, 1);
  const std::uint32_t b = test::ipv4(10, 0, 0, 2);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(limiter.allow(a, kStart)) << i;
  EXPECT_FALSE(limiter.allow(a, kStart));
  EXPECT_TRUE(limiter.allow(b, kStart));
  EXPECT_FALSE(limiter.allow(a, kStart + 49ms));
  EXPECT_TRUE(limiter.allow(a, kStart + 50ms));
  EXPECT_FALSE(limiter.allow(a, kStart + 50ms));
  int allowed = 0;
  for (int ms = 100; ms < 1100; ms += 10) allowed += limiter.allow(a, kStart + std::chrono::milliseconds(ms));
  EXPECT_EQ(allowed, 20);
}

TEST(AddressRateLimiter, AFullTableForgetsAddressesQuietForASecond) {
  AddressRateLimiter limiter;
  for (std::uint32_t i = 0; i < kRateLimitedAddresses; ++i) ASSERT_TRUE(limiter.allow(i, kStart));
  EXPECT_FALSE(limiter.allow(kRateLimitedAddresses, kStart + 999ms));  // every entry is still busy
  EXPECT_TRUE(limiter.allow(0, kStart + 999ms));
  EXPECT_TRUE(limiter.allow(kRateLimitedAddresses, kStart + 1s));
  EXPECT_EQ(limiter.tracked(), 2u);
}

}  // namespace
}  // namespace tavro::wg
