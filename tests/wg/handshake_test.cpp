#include <gtest/gtest.h>

#include "crypto/blake2s.h"
#include "crypto/test_hex.h"
#include "wg/handshake.h"
#include "wg/keys.h"
#include "wg/messages.h"
#include "wg/support/test_engines.h"

namespace tavro::wg {
namespace {

using namespace std::chrono;
using tavro::test::to_hex;

TEST(Tai64n, LabelAndNanoseconds) {
  EXPECT_EQ(to_hex(tai64n(system_clock::time_point())), "400000000000000a00000000");
  EXPECT_EQ(to_hex(tai64n(system_clock::time_point(seconds(1) + nanoseconds(5)))), "400000000000000b00000005");
  EXPECT_EQ(to_hex(tai64n(system_clock::time_point(-seconds(10)))), "400000000000000a00000000");
  auto earlier = tai64n(system_clock::time_point(seconds(100) + nanoseconds(999)));
  auto later_nanos = tai64n(system_clock::time_point(seconds(100) + nanoseconds(1000)));
  auto later_seconds = tai64n(system_clock::time_point(seconds(101)));
  EXPECT_TRUE(is_newer(later_nanos, earlier));
  EXPECT_TRUE(is_newer(later_seconds, later_nanos));
  EXPECT_FALSE(is_newer(earlier, earlier));
  EXPECT_FALSE(is_newer(earlier, later_seconds));
}

TEST(Mac1, KeyedByTheLabelAndTheReceiversKey) {
  std::array<std::uint8_t, crypto::PublicKey::kBytes> sevens{};
  sevens.fill(7);
  crypto::PublicKey key(sevens);
  crypto::Digest32 expected = crypto::blake2s_256({crypto::as_bytes("mac1----"), key.view()});
  EXPECT_EQ(mac1_key(key), expected);
  const std::uint8_t data[] = {1, 2, 3};
  Mac mac = mac16(expected, data);
  EXPECT_TRUE(mac_matches(mac1_key(key), data, mac));
  mac[15] ^= 1;
  EXPECT_FALSE(mac_matches(mac1_key(key), data, mac));
}

TEST(MessageType, SizesAndReservedBytes) {
  auto datagram = [](std::uint8_t type, std::size_t size, std::uint8_t reserved = 0) {
    crypto::Bytes bytes(size, 0);
    if (size > 0) bytes[0] = type;
    if (size > 1) bytes[1] = reserved;
    return bytes;
  };
  struct Case {
    crypto::Bytes bytes;
    std::optional<MessageType> type;
  };
  const Case cases[] = {
      {datagram(1, 148), MessageType::HandshakeInitiation},
      {datagram(1, 147), std::nullopt},
      {datagram(1, 149), std::nullopt},
      {datagram(1, 148, 1), std::nullopt},
      {datagram(2, 92), MessageType::HandshakeResponse},
      {datagram(2, 93), std::nullopt},
      {datagram(3, 64), MessageType::CookieReply},
      {datagram(3, 63), std::nullopt},
      {datagram(3, 65), std::nullopt},
      {datagram(3, 64, 1), std::nullopt},
      {datagram(4, 32), MessageType::TransportData},
      {datagram(4, 1500), MessageType::TransportData},
      {datagram(4, 31), std::nullopt},
      {datagram(5, 148), std::nullopt},
      {datagram(4, 3), std::nullopt},
      {datagram(0, 0), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(message_type(c.bytes), c.type) << c.bytes.size();
}

// Both sides of one handshake on the fixed test keys.
struct Handshake : ::testing::Test {
  WireGuardConfig pc = test::pc_config();
  WireGuardConfig hub = test::hub_config();
  HandshakeKeys pc_keys = handshake_keys(pc);
  HandshakeKeys hub_keys = handshake_keys(hub);
  Tai64n stamp = tai64n(system_clock::time_point(seconds(1'700'000'000)));
};

TEST_F(Handshake, InitiationAndResponseLayouts) {
  auto sent = create_initiation(pc, pc_keys, 0x11223344, stamp);
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->datagram.size(), 148u);
  EXPECT_EQ(to_hex(crypto::ByteView(sent->datagram).first(8)), "0100000044332211");
  EXPECT_EQ(crypto::Bytes(sent->datagram.begin() + 132, sent->datagram.end()), crypto::Bytes(16, 0));  // mac2
  auto initiation = parse_initiation(sent->datagram);
  ASSERT_TRUE(initiation);
  EXPECT_TRUE(handshake_mac1_matches(sent->datagram, hub_keys.mac1_in));

  auto read = read_initiation(hub, hub_keys, *initiation);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->timestamp, stamp);
  EXPECT_EQ(read->sender_index, 0x11223344u);
  auto answer = answer_initiation(hub, *read, 0x55667788);
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->datagram.size(), 92u);
  EXPECT_EQ(to_hex(crypto::ByteView(answer->datagram).first(12)), "020000008877665544332211");
  EXPECT_EQ(crypto::Bytes(answer->datagram.begin() + 76, answer->datagram.end()), crypto::Bytes(16, 0));
  auto response = parse_response(answer->datagram);
  ASSERT_TRUE(response);
  EXPECT_TRUE(handshake_mac1_matches(answer->datagram, pc_keys.mac1_in));

  auto transport = read_response(sent->handshake, *response);
  ASSERT_TRUE(transport);
  // The two sides agree on the keys: what one seals the other opens.
  const std::uint8_t message[] = {'p', 'i', 'n', 'g'};
  crypto::Bytes sealed(sizeof message + 16);
  ASSERT_TRUE(transport->seal(3, message, sealed));
  crypto::Bytes opened(sizeof message);
  EXPECT_TRUE(answer->transport.open(3, sealed, opened));
  EXPECT_EQ(opened, crypto::Bytes(message, message + 4));
}

TEST_F(Handshake, ReadingRefusesStrangers) {
  auto sent = create_initiation(pc, pc_keys, 1, stamp);
  auto initiation = *parse_initiation(sent->datagram);

  WireGuardConfig expecting_other = hub;
  expecting_other.peer_public_key.data()[0] ^= 1;
  EXPECT_FALSE(read_initiation(expecting_other, handshake_keys(expecting_other), initiation));  // another peer's key

  crypto::Bytes forged = sent->datagram;
  forged[40] ^= 1;
  EXPECT_FALSE(handshake_mac1_matches(forged, hub_keys.mac1_in));
  EXPECT_FALSE(read_initiation(hub, hub_keys, *parse_initiation(forged)));  // nor does the sealed static key open

  WireGuardConfig other_psk = hub;
  other_psk.preshared_key = crypto::Key32(crypto::Digest32{9});
  auto read = read_initiation(other_psk, handshake_keys(other_psk), initiation);  // the psk enters with message 2
  ASSERT_TRUE(read);
  auto answer = answer_initiation(other_psk, *read, 2);
  EXPECT_FALSE(read_response(sent->handshake, *parse_response(answer->datagram)));
}

TEST_F(Handshake, AFailedResponseLeavesThePendingHandshakeUsable) {
  auto sent = create_initiation(pc, pc_keys, 1, stamp);
  auto read = read_initiation(hub, hub_keys, *parse_initiation(sent->datagram));
  auto answer = answer_initiation(hub, *read, 2);
  crypto::Bytes broken = answer->datagram;
  broken[20] ^= 1;
  EXPECT_FALSE(read_response(sent->handshake, *parse_response(broken)));
  EXPECT_TRUE(read_response(sent->handshake, *parse_response(answer->datagram)));
}

}  // namespace
}  // namespace tavro::wg
