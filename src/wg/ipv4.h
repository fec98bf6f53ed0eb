#pragma once
// The minimal IPv4, UDP and ICMP layouts inside the tunnel (big-endian, as IPv4 defines).
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "crypto/bytes.h"
#include "wg/constants.h"
#include "wg/ipv4_net.h"

namespace tavro::wg {

// RFC 1071: the one's complement of the one's complement sum of big-endian 16-bit words.
std::uint16_t internet_checksum(crypto::ByteView data);

// The 20-byte header without options, don't-fragment set, for a payload of the given size.
void write_ipv4_header(std::span<std::uint8_t, kIpv4HeaderBytes> out, std::uint8_t protocol, std::uint32_t source,
                       std::uint32_t destination, std::uint16_t identification, std::size_t payload_bytes);
crypto::Bytes build_ipv4_packet(std::uint8_t protocol, std::uint32_t source, std::uint32_t destination,
                                std::uint16_t identification, crypto::ByteView payload);

// Fills in the 8-byte UDP header in front of a payload already in place, checksum included.
void write_udp_header(std::span<std::uint8_t> segment, std::uint32_t source, std::uint32_t destination,
                      std::uint16_t source_port, std::uint16_t destination_port);
crypto::Bytes build_udp_datagram(std::uint32_t source, std::uint32_t destination, std::uint16_t source_port,
                                 std::uint16_t destination_port, crypto::ByteView payload);

struct Ipv4Packet {
  std::uint8_t protocol = 0;
  std::uint32_t source = 0;
  std::uint32_t destination = 0;
  crypto::ByteView payload;
};

// An unfragmented IPv4 packet at the start of a plaintext; bytes past its total length, the
// header checksum and the time to live are not looked at.
std::optional<Ipv4Packet> parse_ipv4_packet(crypto::ByteView plaintext);

struct UdpDatagram {
  std::uint16_t source_port = 0;
  std::uint16_t destination_port = 0;
  crypto::ByteView payload;  // as far as the UDP length says
};

std::optional<UdpDatagram> parse_udp_datagram(crypto::ByteView ip_payload);

struct IcmpMessage {
  std::uint8_t type = 0;
  std::array<std::uint8_t, 2> identifier{};
  std::uint16_t sequence = 0;
  crypto::ByteView bytes;  // the whole message
};

std::optional<IcmpMessage> parse_icmp_message(crypto::ByteView ip_payload);

// The echo request with type 0 and the checksum made again; the rest unchanged.
crypto::Bytes build_echo_reply(crypto::ByteView request);
// The 13-byte echo request "FL" with this sequence and the data "TAVRO".
crypto::Bytes build_hub_ping(std::uint16_t sequence);
// Where the hub ping goes: the first allowed network's address masked, plus 1, for prefixes
// 1 to 30; the address itself for 31 and 32; 0.0.0.1 for prefix 0.
std::uint32_t hub_ping_destination(const Ipv4Net& first_allowed);

}  // namespace tavro::wg
