// Both sides of the partner handshake through their datagrams, as two PCs exchange them.
#include <gtest/gtest.h>

#include "crypto/x25519.h"
#include "identity/psk.h"
#include "net/constants.h"
#include "net/partner_handshake.h"
#include "net/session_transport.h"
#include "net/wire.h"

namespace tavro::net {
namespace {

struct Pc {
  crypto::KeyPair keys;
  identity::Id id;
};

Pc make_pc() {
  auto keys = crypto::generate_keypair();
  EXPECT_TRUE(keys);
  return {*keys, identity::id_from_public_key(keys->public_key)};
}

struct Exchange {
  std::optional<crypto::NoiseHandshake> initiator;
  std::optional<ReadInit> responder;
  Bytes init_datagram;
  Bytes response_datagram;
};

// The initiator sends message 1 with the typed password, the responder answers with its own.
Exchange exchange(const Pc& supporter, const Pc& partner, std::string_view typed, std::string_view current) {
  Exchange ex;
  Bytes reply = build_probe_reply(partner.id, partner.keys.public_key);
  auto parsed_reply = parse_probe_reply(reply);
  ex.initiator = start_initiator_handshake(supporter.keys.private_key, parsed_reply->static_key,
                                           identity::derive_psk(partner.id, typed));
  EXPECT_TRUE(ex.initiator);
  auto message1 = write_handshake_message(
      *ex.initiator, build_init_payload({.own_id = supporter.id, .target_id = partner.id, .relay_partner_id = 0}));
  EXPECT_TRUE(message1);
  ex.init_datagram = build_handshake_init(0x01010101, *message1);

  auto init = parse_handshake_init(ex.init_datagram);
  EXPECT_TRUE(init);
  ex.responder = read_handshake_init(partner.keys.private_key, init->noise_message, partner.id);
  EXPECT_TRUE(ex.responder);
  EXPECT_TRUE(ex.responder->handshake.set_psk(identity::derive_psk(ex.responder->claim.target_id, current)));
  auto message2 = write_handshake_message(ex.responder->handshake, Bytes{});
  EXPECT_TRUE(message2);
  ex.response_datagram = build_handshake_response(0x02020202, init->sender_index, *message2);
  return ex;
}

TEST(PartnerHandshake, DatagramSizesAndWhatTheResponderLearns) {
  Pc supporter = make_pc();
  Pc partner = make_pc();
  Exchange ex = exchange(supporter, partner, "abc234", "abc234");
  EXPECT_EQ(ex.init_datagram.size(), 116u);
  EXPECT_EQ(ex.response_datagram.size(), 60u);
  EXPECT_EQ(ex.responder->initiator_key, supporter.keys.public_key);
  EXPECT_EQ(identity::id_from_public_key(ex.responder->initiator_key), ex.responder->claim.claimed_id);
  EXPECT_EQ(ex.responder->claim.target_id, partner.id);
  EXPECT_EQ(ex.responder->claim.display_id, supporter.id);
}

TEST(PartnerHandshake, MatchingPasswordsGiveTransportsThatTalk) {
  Pc supporter = make_pc();
  Pc partner = make_pc();
  Exchange ex = exchange(supporter, partner, "  ABC234\n", "abc234");  // normalised alike
  auto response = parse_handshake_response(ex.response_datagram);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->receiver_index, 0x01010101u);
  ASSERT_TRUE(read_handshake_message(*ex.initiator, response->noise_message));
  auto initiator_keys = ex.initiator->into_transport();
  auto responder_keys = ex.responder->handshake.into_transport();
  ASSERT_TRUE(initiator_keys && responder_keys);

  SessionTransport initiator(*initiator_keys, response->sender_index);
  SessionTransport responder(*responder_keys, 0x01010101);
  auto hello = initiator.seal_packet(Bytes{static_cast<std::uint8_t>(InnerKind::Hello)});
  ASSERT_TRUE(hello);
  auto packet = parse_transport_packet(*hello);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->receiver_index, 0x02020202u);
  EXPECT_EQ(packet->counter, 0u);
  EXPECT_EQ(responder.open_packet(*packet), Bytes{6});
}

TEST(PartnerHandshake, WrongPasswordFailsOnTheResponderMessage) {
  Pc supporter = make_pc();
  Pc partner = make_pc();
  Exchange ex = exchange(supporter, partner, "abc234", "abc235");
  auto response = parse_handshake_response(ex.response_datagram);
  ASSERT_TRUE(response);
  EXPECT_FALSE(read_handshake_message(*ex.initiator, response->noise_message));
  EXPECT_FALSE(ex.initiator->into_transport());
}

TEST(PartnerHandshake, WrongPartnerKeyFailsOnMessageOne) {
  Pc supporter = make_pc();
  Pc partner = make_pc();
  Pc stranger = make_pc();
  auto initiator = start_initiator_handshake(supporter.keys.private_key, stranger.keys.public_key,
                                             identity::derive_psk(partner.id, "abc234"));
  ASSERT_TRUE(initiator);
  auto message1 = write_handshake_message(*initiator, build_init_payload({supporter.id, partner.id, 0}));
  ASSERT_TRUE(message1);
  EXPECT_FALSE(read_handshake_init(partner.keys.private_key, *message1, partner.id));
}

TEST(PartnerHandshake, PayloadUnderFourBytesIsRefused) {
  Pc supporter = make_pc();
  Pc partner = make_pc();
  for (std::size_t length : {0, 3, 4}) {
    auto initiator = start_initiator_handshake(supporter.keys.private_key, partner.keys.public_key,
                                               identity::derive_psk(partner.id, "abc234"));
    auto message1 = write_handshake_message(*initiator, Bytes(length, 1));
    ASSERT_TRUE(message1);
    auto read = read_handshake_init(partner.keys.private_key, *message1, partner.id);
    EXPECT_EQ(read.has_value(), length >= 4) << length;
    if (read) {
      EXPECT_EQ(read->claim.target_id, partner.id);  // a 4-byte payload targets the responder
    }
  }
}

TEST(PartnerHandshake, MessagesOverTheBufferAreRefused) {
  Pc supporter = make_pc();
  Pc partner = make_pc();
  auto initiator = start_initiator_handshake(supporter.keys.private_key, partner.keys.public_key,
                                             identity::derive_psk(partner.id, "abc234"));
  // 96 bytes of message 1 besides the payload: a 161-byte payload no longer fits 256 bytes.
  EXPECT_FALSE(write_handshake_message(*initiator, Bytes(161, 0)));
  auto fits = start_initiator_handshake(supporter.keys.private_key, partner.keys.public_key,
                                        identity::derive_psk(partner.id, "abc234"));
  EXPECT_TRUE(write_handshake_message(*fits, Bytes(160, 0)));
}

}  // namespace
}  // namespace tavro::net
