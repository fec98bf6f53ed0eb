#include <gtest/gtest.h>

#include "wg/ipv4.h"

namespace tavro::wg {
namespace {

constexpr std::uint32_t kHere = 0x0A0A0002;   // 10.10.0.2
constexpr std::uint32_t kThere = 0x0A0A0709;  // 10.10.7.9

crypto::Bytes udp_packet(crypto::ByteView payload) {
  return build_ipv4_packet(kProtocolUdp, kThere, kHere, 7, build_udp_datagram(kThere, kHere, 51820, 51821, payload));
}

// The one's complement sum of a whole packet with its checksum in place is 0xFFFF.
bool sums_to_ones(crypto::ByteView bytes) { return internet_checksum(bytes) == 0; }

TEST(InternetChecksum, KnownValues) {
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(internet_checksum(abc), 0x3B9D);
  EXPECT_EQ(internet_checksum({}), 0xFFFF);
  const std::uint8_t carries[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x02};
  EXPECT_EQ(internet_checksum(carries), 0xFFFD);  // 0x20000 folds to 2
}

TEST(Ipv4Header, AsBuilt) {
  const std::uint8_t payload[] = {1, 2, 3};
  crypto::Bytes packet = build_ipv4_packet(kProtocolIcmp, kHere, kThere, 0xBEEF, payload);
  ASSERT_EQ(packet.size(), 23u);
  EXPECT_EQ(packet[0], 0x45);
  EXPECT_EQ(packet[1], 0);
  EXPECT_EQ((packet[2] << 8) | packet[3], 23);
  EXPECT_EQ((packet[4] << 8) | packet[5], 0xBEEF);
  EXPECT_EQ((packet[6] << 8) | packet[7], 0x4000);
  EXPECT_EQ(packet[8], 64);
  EXPECT_EQ(packet[9], 1);
  EXPECT_TRUE(sums_to_ones(crypto::ByteView(packet).first(20)));
  EXPECT_EQ(crypto::Bytes(packet.begin() + 12, packet.begin() + 20), (crypto::Bytes{10, 10, 0, 2, 10, 10, 7, 9}));
}

TEST(UdpDatagram, ChecksumOverThePseudoHeaderNeverZero) {
  const std::uint8_t payload[] = {'h', 'i'};
  crypto::Bytes segment = build_udp_datagram(kHere, kThere, 5000, 6000, payload);
  // Pseudo-header and segment together sum to all ones.
  crypto::Bytes pseudo{10, 10, 0, 2, 10, 10, 7, 9, 0, 17, 0, static_cast<std::uint8_t>(segment.size())};
  pseudo.insert(pseudo.end(), segment.begin(), segment.end());
  EXPECT_TRUE(sums_to_ones(pseudo));
  EXPECT_EQ((segment[4] << 8) | segment[5], 10);

  // A datagram whose sum comes to 0xFFFF before complementing carries 0xFFFF, not 0.
  bool found = false;
  for (std::uint32_t value = 0; value <= 0xFFFF && !found; ++value) {
    const std::uint8_t word[] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    crypto::Bytes candidate = build_udp_datagram(0, 0, 0, 0, word);
    if (candidate[6] == 0xFF && candidate[7] == 0xFF) found = true;
    EXPECT_FALSE(candidate[6] == 0 && candidate[7] == 0);
  }
  EXPECT_TRUE(found);
}

TEST(Ipv4Parse, UdpDelivery) {
  const std::uint8_t payload[] = {1, 2, 3, 4, 5};
  crypto::Bytes packet = udp_packet(payload);
  packet.resize(packet.size() + 11, 0);  // transport padding behind the packet
  auto ip = parse_ipv4_packet(packet);
  ASSERT_TRUE(ip);
  EXPECT_EQ(ip->protocol, kProtocolUdp);
  EXPECT_EQ(ip->source, kThere);
  EXPECT_EQ(ip->destination, kHere);
  auto udp = parse_udp_datagram(ip->payload);
  ASSERT_TRUE(udp);
  EXPECT_EQ(udp->source_port, 51820);
  EXPECT_EQ(udp->destination_port, 51821);
  EXPECT_EQ(crypto::Bytes(udp->payload.begin(), udp->payload.end()), crypto::Bytes(payload, payload + 5));
}

TEST(Ipv4Parse, DropRules) {
  const std::uint8_t payload[] = {1, 2, 3, 4, 5};
  const crypto::Bytes good = udp_packet(payload);
  struct Case {
    const char* what;
    std::function<void(crypto::Bytes&)> change;
    bool parsed;
  };
  const Case cases[] = {
      {"as built", [](crypto::Bytes&) {}, true},
      {"wrong header checksum", [](crypto::Bytes& p) { p[10] ^= 0xFF; }, true},
      {"time to live 0", [](crypto::Bytes& p) { p[8] = 0; }, true},
      {"don't fragment clear", [](crypto::Bytes& p) { p[6] = 0; }, true},
      {"more fragments", [](crypto::Bytes& p) { p[6] |= 0x20; }, false},
      {"fragment offset", [](crypto::Bytes& p) { p[7] = 1; }, false},
      {"version 6", [](crypto::Bytes& p) { p[0] = 0x65; }, false},
      {"header under 20", [](crypto::Bytes& p) { p[0] = 0x44; }, false},
      {"header past the total", [](crypto::Bytes& p) { p[0] = 0x4F; }, false},
      {"total past the plaintext", [](crypto::Bytes& p) { p[3] += 1; }, false},
      {"short", [](crypto::Bytes& p) { p.resize(19); }, false},
  };
  for (const Case& c : cases) {
    crypto::Bytes packet = good;
    c.change(packet);
    EXPECT_EQ(parse_ipv4_packet(packet).has_value(), c.parsed) << c.what;
  }
  crypto::Bytes with_options = good;
  with_options[0] = 0x46;  // a 24-byte header: the payload starts 4 bytes later
  with_options.insert(with_options.begin() + 20, {1, 1, 1, 1});
  with_options[3] += 4;
  auto parsed = parse_ipv4_packet(with_options);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->payload.size(), 13u);
}

TEST(UdpParse, LengthField) {
  const std::uint8_t payload[] = {1, 2, 3, 4, 5};
  crypto::Bytes segment = build_udp_datagram(kThere, kHere, 1, 2, payload);
  auto with_length = [&](std::uint16_t length) {
    crypto::Bytes changed = segment;
    changed[4] = static_cast<std::uint8_t>(length >> 8);
    changed[5] = static_cast<std::uint8_t>(length);
    return parse_udp_datagram(changed);
  };
  EXPECT_FALSE(with_length(7));
  EXPECT_FALSE(with_length(14));
  EXPECT_EQ(with_length(10)->payload.size(), 2u);
  EXPECT_EQ(with_length(8)->payload.size(), 0u);
  EXPECT_FALSE(parse_udp_datagram(crypto::ByteView(segment).first(7)));
}

TEST(Icmp, EchoReplyAndHubPing) {
  crypto::Bytes ping = build_hub_ping(1);
  ASSERT_EQ(ping.size(), 13u);
  EXPECT_EQ(crypto::Bytes(ping.begin() + 4, ping.end()), (crypto::Bytes{'F', 'L', 0, 1, 'T', 'A', 'V', 'R', 'O'}));
  EXPECT_EQ(ping[0], 8);
  EXPECT_TRUE(sums_to_ones(ping));
  auto message = parse_icmp_message(ping);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->sequence, 1);
  EXPECT_EQ(message->identifier, (std::array<std::uint8_t, 2>{'F', 'L'}));

  crypto::Bytes reply = build_echo_reply(ping);
  EXPECT_EQ(reply[0], 0);
  EXPECT_EQ(reply[1], 0);
  EXPECT_TRUE(sums_to_ones(reply));
  EXPECT_EQ(crypto::Bytes(reply.begin() + 4, reply.end()), crypto::Bytes(ping.begin() + 4, ping.end()));
  EXPECT_FALSE(parse_icmp_message(crypto::ByteView(ping).first(7)));
}

TEST(HubPing, Destination) {
  const std::pair<Ipv4Net, std::uint32_t> cases[] = {{{0x0A0A0000, 16}, 0x0A0A0001}, {{0x0A0A0307, 16}, 0x0A0A0001},
                                                     {{0x0A0A0307, 32}, 0x0A0A0307}, {{0x0A0A0307, 31}, 0x0A0A0307},
                                                     {{0x0A0A0307, 30}, 0x0A0A0305}, {{0xC0A83263, 0}, 0x00000001},
                                                     {{0xC0A83263, 1}, 0x80000001}};
  for (auto [net, destination] : cases) EXPECT_EQ(hub_ping_destination(net), destination) << int(net.prefix);
}

}  // namespace
}  // namespace tavro::wg
