#include <gtest/gtest.h>

#include "crypto/test_hex.h"
#include "net/wire.h"

namespace tavro::net {
namespace {

using tavro::test::to_hex;

Bytes datagram_of(std::uint8_t first_byte, std::size_t size) {
  Bytes datagram(size, 0xAA);
  if (size > 0) datagram[0] = first_byte;
  return datagram;
}

struct LengthCase {
  DatagramKind kind;
  std::size_t minimum;
};

constexpr LengthCase kMinimums[] = {
    {DatagramKind::Probe, 5},
    {DatagramKind::ProbeReply, 37},
    {DatagramKind::HandshakeInit, 9},
    {DatagramKind::HandshakeResponse, 13},
    {DatagramKind::TransportPacket, 32},
};

bool parses(DatagramKind kind, ByteView datagram) {
  switch (kind) {
    case DatagramKind::Probe: return parse_probe(datagram).has_value();
    case DatagramKind::ProbeReply: return parse_probe_reply(datagram).has_value();
    case DatagramKind::HandshakeInit: return parse_handshake_init(datagram).has_value();
    case DatagramKind::HandshakeResponse: return parse_handshake_response(datagram).has_value();
    case DatagramKind::TransportPacket: return parse_transport_packet(datagram).has_value();
  }
  return false;
}

TEST(Wire, EveryKindAtAndBelowItsMinimumLength) {
  for (const LengthCase& c : kMinimums) {
    auto first_byte = static_cast<std::uint8_t>(c.kind);
    for (std::size_t size = 0; size <= c.minimum + 1; ++size) {
      Bytes datagram = datagram_of(first_byte, size);
      bool long_enough = size >= c.minimum;
      EXPECT_EQ(datagram_kind(datagram).has_value(), long_enough) << int(first_byte) << " size " << size;
      EXPECT_EQ(parses(c.kind, datagram), long_enough) << int(first_byte) << " size " << size;
    }
  }
}

TEST(Wire, OnlyTheFiveKindsAreRead) {
  for (int first_byte = 0; first_byte < 256; ++first_byte) {
    Bytes datagram = datagram_of(static_cast<std::uint8_t>(first_byte), 200);
    bool known =
        first_byte == 0x01 || first_byte == 0x02 || first_byte == 0x04 || first_byte == 0x10 || first_byte == 0x11;
    EXPECT_EQ(datagram_kind(datagram).has_value(), known) << first_byte;
  }
  EXPECT_FALSE(datagram_kind(Bytes{}));
}

TEST(Wire, ParsersRefuseOtherKinds) {
  Bytes probe = build_probe(123456789);
  EXPECT_TRUE(parse_probe(probe));
  EXPECT_FALSE(parse_probe_reply(probe));
  EXPECT_FALSE(parse_handshake_init(Bytes(200, 0x02)));
  EXPECT_FALSE(parse_transport_packet(Bytes(200, 0x01)));
}

TEST(Wire, HandshakeInitOfOnlyItsKindWordAndIndexIsIgnored) {
  Bytes eight = {0x01, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04};
  EXPECT_FALSE(datagram_kind(eight));
}

TEST(Wire, ProbeLayout) {
  Bytes probe = build_probe(0x0A0B0C0D);
  EXPECT_EQ(to_hex(probe), "100d0c0b0a");
  probe.push_back(0xFF);  // bytes past the layout are ignored
  EXPECT_EQ(parse_probe(probe)->asked_id, 0x0A0B0C0Du);
}

TEST(Wire, ProbeReplyLayout) {
  std::array<std::uint8_t, crypto::PublicKey::kBytes> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  crypto::PublicKey key(bytes);
  Bytes reply = build_probe_reply(999999999, key);
  EXPECT_EQ(to_hex(reply), "11ffc99a3b000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  auto parsed = parse_probe_reply(reply);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->asked_id, 999999999u);
  EXPECT_EQ(parsed->static_key, key);
}

TEST(Wire, HandshakeLayouts) {
  const std::uint8_t message[] = {0xE1, 0xE2};
  Bytes init = build_handshake_init(0x11223344, message);
  EXPECT_EQ(to_hex(init), "0100000044332211e1e2");
  auto parsed_init = parse_handshake_init(init);
  ASSERT_TRUE(parsed_init);
  EXPECT_EQ(parsed_init->sender_index, 0x11223344u);
  EXPECT_EQ(to_hex(parsed_init->noise_message), "e1e2");

  Bytes response = build_handshake_response(0x01020304, 0x0A0B0C0D, message);
  EXPECT_EQ(to_hex(response), "02000000040302010d0c0b0ae1e2");
  auto parsed_response = parse_handshake_response(response);
  ASSERT_TRUE(parsed_response);
  EXPECT_EQ(parsed_response->sender_index, 0x01020304u);
  EXPECT_EQ(parsed_response->receiver_index, 0x0A0B0C0Du);
  EXPECT_EQ(to_hex(parsed_response->noise_message), "e1e2");
}

TEST(Wire, OnlyTheFirstByteOfTheKindWordIsExamined) {
  Bytes init = build_handshake_init(7, Bytes(108, 0));
  init[1] = init[2] = init[3] = 0xFF;
  ASSERT_TRUE(parse_handshake_init(init));
  EXPECT_EQ(parse_handshake_init(init)->sender_index, 7u);
}

TEST(Wire, TransportHeaderLayout) {
  Bytes packet(32, 0xCC);
  write_transport_header(packet, 0x01020304, 0x1112131415161718);
  EXPECT_EQ(to_hex(ByteView(packet).first(16)), "04000000040302011817161514131211");
  auto parsed = parse_transport_packet(packet);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->receiver_index, 0x01020304u);
  EXPECT_EQ(parsed->counter, 0x1112131415161718u);
  EXPECT_EQ(parsed->ciphertext.size(), 16u);
}

}  // namespace
}  // namespace tavro::net
