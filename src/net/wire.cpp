#include "net/wire.h"

#include <algorithm>

#include "base/byte_order.h"

namespace tavro::net {
namespace {

std::size_t minimum_bytes(DatagramKind kind) {
  switch (kind) {
    case DatagramKind::Probe: return kProbeBytes;
    case DatagramKind::ProbeReply: return kProbeReplyBytes;
    case DatagramKind::HandshakeInit: return kHandshakeInitMinBytes;
    case DatagramKind::HandshakeResponse: return kHandshakeResponseMinBytes;
    case DatagramKind::TransportPacket: return kTransportPacketMinBytes;
  }
  return SIZE_MAX;
}

std::optional<DatagramKind> known_kind(std::uint8_t first_byte) {
  switch (static_cast<DatagramKind>(first_byte)) {
    case DatagramKind::Probe:
    case DatagramKind::ProbeReply:
    case DatagramKind::HandshakeInit:
    case DatagramKind::HandshakeResponse:
    case DatagramKind::TransportPacket: return static_cast<DatagramKind>(first_byte);
  }
  return std::nullopt;
}

bool is_kind(ByteView datagram, DatagramKind kind) { return datagram_kind(datagram) == kind; }

// Handshake and transport datagrams carry their kind as a u32; only its first byte is read.
Bytes with_kind_word(DatagramKind kind, std::size_t size) {
  Bytes datagram(size, 0);
  write_le<std::uint32_t>(datagram, 0, static_cast<std::uint32_t>(kind));
  return datagram;
}

}  // namespace

std::optional<DatagramKind> datagram_kind(ByteView datagram) {
  if (datagram.empty()) return std::nullopt;
  auto kind = known_kind(datagram[0]);
  if (!kind || datagram.size() < minimum_bytes(*kind)) return std::nullopt;
  return kind;
}

std::optional<Probe> parse_probe(ByteView datagram) {
  if (!is_kind(datagram, DatagramKind::Probe)) return std::nullopt;
  return Probe{.asked_id = read_le<std::uint32_t>(datagram, 1)};
}

std::optional<ProbeReply> parse_probe_reply(ByteView datagram) {
  if (!is_kind(datagram, DatagramKind::ProbeReply)) return std::nullopt;
  ProbeReply reply{.asked_id = read_le<std::uint32_t>(datagram, 1)};
  std::copy_n(datagram.begin() + 5, reply.static_key.size(), reply.static_key.data());
  return reply;
}

std::optional<HandshakeInit> parse_handshake_init(ByteView datagram) {
  if (!is_kind(datagram, DatagramKind::HandshakeInit)) return std::nullopt;
  return HandshakeInit{.sender_index = read_le<std::uint32_t>(datagram, 4),
                       .noise_message = datagram.subspan(kHandshakeInitHeaderBytes)};
}

std::optional<HandshakeResponse> parse_handshake_response(ByteView datagram) {
  if (!is_kind(datagram, DatagramKind::HandshakeResponse)) return std::nullopt;
  return HandshakeResponse{.sender_index = read_le<std::uint32_t>(datagram, 4),
                           .receiver_index = read_le<std::uint32_t>(datagram, 8),
                           .noise_message = datagram.subspan(kHandshakeResponseHeaderBytes)};
}

std::optional<TransportPacket> parse_transport_packet(ByteView datagram) {
  if (!is_kind(datagram, DatagramKind::TransportPacket)) return std::nullopt;
  return TransportPacket{.receiver_index = read_le<std::uint32_t>(datagram, 4),
                         .counter = read_le<std::uint64_t>(datagram, 8),
                         .ciphertext = datagram.subspan(kTransportHeaderBytes)};
}

Bytes build_probe(identity::Id asked_id) {
  Bytes datagram(kProbeBytes);
  datagram[0] = static_cast<std::uint8_t>(DatagramKind::Probe);
  write_le<std::uint32_t>(datagram, 1, asked_id);
  return datagram;
}

Bytes build_probe_reply(identity::Id asked_id, const crypto::PublicKey& static_key) {
  Bytes datagram(kProbeReplyBytes);
  datagram[0] = static_cast<std::uint8_t>(DatagramKind::ProbeReply);
  write_le<std::uint32_t>(datagram, 1, asked_id);
  std::copy_n(static_key.data(), static_key.size(), datagram.begin() + 5);
  return datagram;
}

Bytes build_handshake_init(std::uint32_t sender_index, ByteView noise_message) {
  Bytes datagram = with_kind_word(DatagramKind::HandshakeInit, kHandshakeInitHeaderBytes + noise_message.size());
  write_le<std::uint32_t>(datagram, 4, sender_index);
  std::copy(noise_message.begin(), noise_message.end(), datagram.begin() + kHandshakeInitHeaderBytes);
  return datagram;
}

Bytes build_handshake_response(std::uint32_t sender_index, std::uint32_t receiver_index, ByteView noise_message) {
  Bytes datagram =
      with_kind_word(DatagramKind::HandshakeResponse, kHandshakeResponseHeaderBytes + noise_message.size());
  write_le<std::uint32_t>(datagram, 4, sender_index);
  write_le<std::uint32_t>(datagram, 8, receiver_index);
  std::copy(noise_message.begin(), noise_message.end(), datagram.begin() + kHandshakeResponseHeaderBytes);
  return datagram;
}

void write_transport_header(std::span<std::uint8_t> packet, std::uint32_t receiver_index, std::uint64_t counter) {
  write_le<std::uint32_t>(packet, 0, static_cast<std::uint32_t>(DatagramKind::TransportPacket));
  write_le<std::uint32_t>(packet, 4, receiver_index);
  write_le<std::uint64_t>(packet, 8, counter);
}

}  // namespace tavro::net
