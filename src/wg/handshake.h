#pragma once
// The WireGuard handshake over the Noise IKpsk2 routine: TAI64N timestamps, the initiation
// this side sends, the response it gives as responder, and the response it reads as initiator.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "crypto/bytes.h"
#include "crypto/noise_handshake.h"
#include "crypto/noise_transport.h"
#include "wg/config_text.h"
#include "wg/constants.h"
#include "wg/messages.h"

namespace tavro::wg {

using Tai64n = std::array<std::uint8_t, kTimestampBytes>;

// What every handshake of one configuration uses, computed once: no message read or written
// repeats the work of its own static key pair.
struct HandshakeKeys {
  crypto::PublicKey own_public_key{};
  // The agreement of the private key with the peer's key; none for a peer key of low order.
  std::optional<crypto::Key32> static_static;
  crypto::Digest32 mac1_in{};     // mac1 of what the peer sends here
  crypto::Digest32 cookie_in{};   // opens the peer's cookie replies
  crypto::Digest32 cookie_out{};  // seals this side's cookie replies
};

HandshakeKeys handshake_keys(const WireGuardConfig& config);

Tai64n tai64n(std::chrono::system_clock::time_point time);
// Later than the other: seconds first, then nanoseconds.
bool is_newer(const Tai64n& candidate, const Tai64n& than);

struct SentInitiation {
  crypto::NoiseHandshake handshake;
  crypto::Bytes datagram;  // 148 bytes
};

// Message 1 to the configuration's peer, carrying the timestamp; mac1 in place, mac2 zero.
std::optional<SentInitiation> create_initiation(const WireGuardConfig& config, const HandshakeKeys& keys,
                                                std::uint32_t local_index, const Tai64n& timestamp);

struct ReadInitiation {
  crypto::NoiseHandshake handshake;
  Tai64n timestamp{};
  std::uint32_t sender_index = 0;
};

// An initiation from the configuration's peer; none for anything else. Its mac1 is the
// caller's to check first: this is where the key work begins.
std::optional<ReadInitiation> read_initiation(const WireGuardConfig& config, const HandshakeKeys& keys,
                                              const Initiation& initiation);

struct Answer {
  crypto::NoiseTransport transport;
  crypto::Bytes datagram;  // the 92-byte response
};

// Message 2 with an empty payload (mac1 in place, mac2 zero), and the responder's transport keys.
std::optional<Answer> answer_initiation(const WireGuardConfig& config, ReadInitiation& read, std::uint32_t local_index);

// The initiator's transport keys once the response reads; the pending handshake is read on a
// copy, so a forged or broken response leaves it as it was.
std::optional<crypto::NoiseTransport> read_response(const crypto::NoiseHandshake& pending, const Response& response);

}  // namespace tavro::wg
