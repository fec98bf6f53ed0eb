#pragma once
// Layouts of the five partner datagram kinds. Parsers check kind and minimum length and return
// views into the datagram; bytes past a fixed-size layout are ignored.
#include <cstdint>
#include <optional>

#include "crypto/bytes.h"
#include "identity/id.h"
#include "net/constants.h"

namespace tavro::net {

using crypto::Bytes;
using crypto::ByteView;

// The kind of a datagram at least as long as its kind's minimum; none for every datagram
// that is to be ignored (empty, unknown kind, too short).
std::optional<DatagramKind> datagram_kind(ByteView datagram);

struct Probe {
  identity::Id asked_id = 0;
};

struct ProbeReply {
  identity::Id asked_id = 0;
  crypto::PublicKey static_key{};
};

struct HandshakeInit {
  std::uint32_t sender_index = 0;
  ByteView noise_message;
};

struct HandshakeResponse {
  std::uint32_t sender_index = 0;
  std::uint32_t receiver_index = 0;
  ByteView noise_message;
};

struct TransportPacket {
  std::uint32_t receiver_index = 0;
  std::uint64_t counter = 0;
  ByteView ciphertext;  // inner message and tag
};

std::optional<Probe> parse_probe(ByteView datagram);
std::optional<ProbeReply> parse_probe_reply(ByteView datagram);
std::optional<HandshakeInit> parse_handshake_init(ByteView datagram);
std::optional<HandshakeResponse> parse_handshake_response(ByteView datagram);
std::optional<TransportPacket> parse_transport_packet(ByteView datagram);

Bytes build_probe(identity::Id asked_id);
Bytes build_probe_reply(identity::Id asked_id, const crypto::PublicKey& static_key);
Bytes build_handshake_init(std::uint32_t sender_index, ByteView noise_message);
Bytes build_handshake_response(std::uint32_t sender_index, std::uint32_t receiver_index, ByteView noise_message);

// Writes the 16-byte header of a TransportPacket (kind 4 as u32, receiver index, counter).
void write_transport_header(std::span<std::uint8_t> packet, std::uint32_t receiver_index, std::uint64_t counter);

}  // namespace tavro::net
