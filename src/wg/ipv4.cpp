#include "wg/ipv4.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_order.h"

namespace tavro::wg {
namespace {

constexpr std::size_t kTotalLengthAt = 2;
constexpr std::size_t kIdentificationAt = 4;
constexpr std::size_t kFragmentAt = 6;
constexpr std::size_t kTtlAt = 8;
constexpr std::size_t kProtocolAt = 9;
constexpr std::size_t kHeaderChecksumAt = 10;
constexpr std::size_t kSourceAt = 12;
constexpr std::size_t kDestinationAt = 16;
constexpr std::size_t kUdpLengthAt = 4;
constexpr std::size_t kUdpChecksumAt = 6;
constexpr std::size_t kIcmpChecksumAt = 2;
constexpr std::size_t kIcmpIdentifierAt = 4;
constexpr std::size_t kIcmpSequenceAt = 6;

std::uint16_t fold(std::uint64_t sum) {
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(sum);
}

// The one's complement sum of big-endian words, folded but not complemented. The sum does not
// depend on the byte order it is taken in (RFC 1071), so it adds native 32-bit halves of 8-byte
// loads and swaps the folded result once.
std::uint16_t ones_sum(crypto::ByteView data) {
  std::uint64_t sum = 0;
  std::size_t i = 0;
  for (; i + 8 <= data.size(); i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, data.data() + i, 8);
    sum += (eight & 0xFFFFFFFF) + (eight >> 32);
  }
  for (; i + 2 <= data.size(); i += 2) {
    std::uint16_t two;
    std::memcpy(&two, data.data() + i, 2);
    sum += two;
  }
  if (i < data.size()) {
    // The odd last byte is the high byte of a word whose low byte is 0.
    const std::uint8_t last[2] = {data[i], 0};
    std::uint16_t two;
    std::memcpy(&two, last, 2);
    sum += two;
  }
  std::uint16_t folded = fold(sum);
  if constexpr (std::endian::native == std::endian::little) folded = std::byteswap(folded);
  return folded;
}

std::uint16_t folded_complement(std::uint64_t sum) { return static_cast<std::uint16_t>(~fold(sum)); }

}  // namespace

std::uint16_t internet_checksum(crypto::ByteView data) { return folded_complement(ones_sum(data)); }

void write_ipv4_header(std::span<std::uint8_t, kIpv4HeaderBytes> out, std::uint8_t protocol, std::uint32_t source,
                       std::uint32_t destination, std::uint16_t identification, std::size_t payload_bytes) {
  out[0] = kIpv4VersionIhl;
  out[1] = 0;
  write_be<std::uint16_t>(out, kTotalLengthAt, static_cast<std::uint16_t>(kIpv4HeaderBytes + payload_bytes));
  write_be<std::uint16_t>(out, kIdentificationAt, identification);
  write_be<std::uint16_t>(out, kFragmentAt, kDontFragment);
  out[kTtlAt] = kTimeToLive;
  out[kProtocolAt] = protocol;
  write_be<std::uint16_t>(out, kHeaderChecksumAt, 0);
  write_be<std::uint32_t>(out, kSourceAt, source);
  write_be<std::uint32_t>(out, kDestinationAt, destination);
  write_be<std::uint16_t>(out, kHeaderChecksumAt, internet_checksum(out));
}

crypto::Bytes build_ipv4_packet(std::uint8_t protocol, std::uint32_t source, std::uint32_t destination,
                                std::uint16_t identification, crypto::ByteView payload) {
  crypto::Bytes packet(kIpv4HeaderBytes + payload.size());
  write_ipv4_header(std::span<std::uint8_t, kIpv4HeaderBytes>(packet.data(), kIpv4HeaderBytes), protocol, source,
                    destination, identification, payload.size());
  std::copy(payload.begin(), payload.end(), packet.begin() + kIpv4HeaderBytes);
  return packet;
}

void write_udp_header(std::span<std::uint8_t> segment, std::uint32_t source, std::uint32_t destination,
                      std::uint16_t source_port, std::uint16_t destination_port) {
  auto length = static_cast<std::uint16_t>(segment.size());
  write_be<std::uint16_t>(segment, 0, source_port);
  write_be<std::uint16_t>(segment, 2, destination_port);
  write_be<std::uint16_t>(segment, kUdpLengthAt, length);
  write_be<std::uint16_t>(segment, kUdpChecksumAt, 0);
  // The pseudo-header: both addresses, a zero byte with the protocol, and the UDP length.
  std::uint64_t sum =
      (source >> 16) + (source & 0xFFFF) + (destination >> 16) + (destination & 0xFFFF) + kProtocolUdp + length;
  std::uint16_t checksum = folded_complement(sum + ones_sum(segment));
  write_be<std::uint16_t>(segment, kUdpChecksumAt, checksum == 0 ? 0xFFFF : checksum);
}

crypto::Bytes build_udp_datagram(std::uint32_t source, std::uint32_t destination, std::uint16_t source_port,
                                 std::uint16_t destination_port, crypto::ByteView payload) {
  crypto::Bytes segment(kUdpHeaderBytes + payload.size());
  std::copy(payload.begin(), payload.end(), segment.begin() + kUdpHeaderBytes);
  write_udp_header(segment, source, destination, source_port, destination_port);
  return segment;
}

std::optional<Ipv4Packet> parse_ipv4_packet(crypto::ByteView plaintext) {
  if (plaintext.size() < kIpv4HeaderBytes || plaintext[0] >> 4 != kIpv4Version) return std::nullopt;
  std::size_t total_length = read_be<std::uint16_t>(plaintext, kTotalLengthAt);
  std::size_t header_length = std::size_t(plaintext[0] & 0x0F) * 4;
  if (total_length > plaintext.size()) return std::nullopt;
  if (header_length < kIpv4HeaderBytes || header_length > total_length) return std::nullopt;
  std::uint16_t fragment = read_be<std::uint16_t>(plaintext, kFragmentAt);
  if ((fragment & kMoreFragments) || (fragment & kFragmentOffsetMask)) return std::nullopt;
  return Ipv4Packet{.protocol = plaintext[kProtocolAt],
                    .source = read_be<std::uint32_t>(plaintext, kSourceAt),
                    .destination = read_be<std::uint32_t>(plaintext, kDestinationAt),
                    .payload = plaintext.subspan(header_length, total_length - header_length)};
}

std::optional<UdpDatagram> parse_udp_datagram(crypto::ByteView ip_payload) {
  if (ip_payload.size() < kUdpHeaderBytes) return std::nullopt;
  std::size_t length = read_be<std::uint16_t>(ip_payload, kUdpLengthAt);
  if (length < kUdpHeaderBytes || length > ip_payload.size()) return std::nullopt;
  return UdpDatagram{.source_port = read_be<std::uint16_t>(ip_payload, 0),
                     .destination_port = read_be<std::uint16_t>(ip_payload, 2),
                     .payload = ip_payload.subspan(kUdpHeaderBytes, length - kUdpHeaderBytes)};
}

std::optional<IcmpMessage> parse_icmp_message(crypto::ByteView ip_payload) {
  if (ip_payload.size() < kIcmpHeaderBytes) return std::nullopt;
  return IcmpMessage{.type = ip_payload[0],
                     .identifier = {ip_payload[kIcmpIdentifierAt], ip_payload[kIcmpIdentifierAt + 1]},
                     .sequence = read_be<std::uint16_t>(ip_payload, kIcmpSequenceAt),
                     .bytes = ip_payload};
}

crypto::Bytes build_echo_reply(crypto::ByteView request) {
  crypto::Bytes reply(request.begin(), request.end());
  reply[0] = kIcmpEchoReply;
  write_be<std::uint16_t>(reply, kIcmpChecksumAt, 0);
  write_be<std::uint16_t>(reply, kIcmpChecksumAt, internet_checksum(reply));
  return reply;
}

crypto::Bytes build_hub_ping(std::uint16_t sequence) {
  crypto::Bytes ping(kHubPingBytes, 0);
  ping[0] = kIcmpEchoRequest;
  std::copy(kHubPingIdentifier.begin(), kHubPingIdentifier.end(), ping.begin() + kIcmpIdentifierAt);
  write_be<std::uint16_t>(ping, kIcmpSequenceAt, sequence);
  std::copy(kHubPingData.begin(), kHubPingData.end(), ping.begin() + kIcmpHeaderBytes);
  write_be<std::uint16_t>(ping, kIcmpChecksumAt, internet_checksum(ping));
  return ping;
}

std::uint32_t hub_ping_destination(const Ipv4Net& first_allowed) {
  if (first_allowed.prefix == 0) return 1;
  if (first_allowed.prefix >= 31) return first_allowed.addr;
  std::uint32_t mask = ~std::uint32_t{0} << (32 - first_allowed.prefix);
  return (first_allowed.addr & mask) + 1;
}

}  // namespace tavro::wg
