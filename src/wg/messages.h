#pragma once
// The WireGuard message layouts (little-endian fields) and mac1.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "crypto/bytes.h"
#include "wg/constants.h"

namespace tavro::wg {

using Mac = std::array<std::uint8_t, kMacBytes>;

// The type of a datagram with a zero reserved part and the size its type requires; none
// for anything else.
std::optional<MessageType> message_type(crypto::ByteView datagram);

// Byte 0 and the reserved bytes 1 to 3 alone, which the engine checks before its lock.
bool has_message_header(crypto::ByteView datagram);

// The macs of both handshake messages are the last 32 bytes; handshake_mac1_matches reads mac1.
struct Initiation {
  std::uint32_t sender_index = 0;
  crypto::ByteView noise_message;  // 108 bytes
  crypto::ByteView mac1;
  crypto::ByteView mac2_covered;  // bytes 0 to 131
  crypto::ByteView mac2;
};

struct Response {
  std::uint32_t sender_index = 0;
  std::uint32_t receiver_index = 0;
  crypto::ByteView noise_message;  // 48 bytes
};

// Type 3, 64 bytes: the receiver index (the sender index of the message it answers), then the
// 24-byte nonce and the sealed cookie with its tag.
struct CookieReply {
  std::uint32_t receiver_index = 0;
  crypto::ByteView sealed_cookie;  // bytes 8 to 63
};

struct TransportHeader {
  std::uint32_t receiver_index = 0;
  std::uint64_t counter = 0;
};

std::optional<Initiation> parse_initiation(crypto::ByteView datagram);
std::optional<Response> parse_response(crypto::ByteView datagram);
std::optional<CookieReply> parse_cookie_reply(crypto::ByteView datagram);
// The header of a transport datagram of at least 32 bytes; the sealed part follows it.
std::optional<TransportHeader> parse_transport_header(crypto::ByteView datagram);

crypto::Bytes build_initiation(std::uint32_t sender_index, crypto::ByteView noise_message,
                               const crypto::PublicKey& receiver_static);
crypto::Bytes build_response(std::uint32_t sender_index, std::uint32_t receiver_index, crypto::ByteView noise_message,
                             const crypto::PublicKey& receiver_static);
crypto::Bytes build_cookie_reply(std::uint32_t receiver_index, crypto::ByteView sealed_cookie);
void write_transport_header(std::span<std::uint8_t, kTransportHeaderBytes> out, const TransportHeader& header);

// BLAKE2s-256 of "mac1----" and the receiver's static public key.
crypto::Digest32 mac1_key(const crypto::PublicKey& public_key);
// BLAKE2s-256 of "cookie--" and the public key of the side that sends the cookie reply.
crypto::Digest32 cookie_key(const crypto::PublicKey& public_key);
// Keyed BLAKE2s with a 16-byte output, under a key of up to 32 bytes.
Mac mac16(crypto::ByteView key, crypto::ByteView data);
// Whether a MAC is the one the key gives over the covered bytes, in constant time.
bool mac_matches(crypto::ByteView key, crypto::ByteView covered, crypto::ByteView mac);

// A handshake message's mac1 under the mac1 key of its receiver: initiations and responses
// only, checked before anything else is read.
bool handshake_mac1_matches(crypto::ByteView datagram, const crypto::Digest32& receiver_mac1_key);

}  // namespace tavro::wg
