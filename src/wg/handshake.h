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

Tai64n tai64n(std::chrono::system_clock::time_point time);
// Later than the other: seconds first, then nanoseconds.
bool is_newer(const Tai64n& candidate, const Tai64n& than);

struct SentInitiation {
  crypto::NoiseHandshake handshake;
  crypto::Bytes datagram;  // 148 bytes
};

// Message 1 to the configuration's peer, carrying the timestamp.
std::optional<SentInitiation> create_initiation(const WireGuardConfig& config, std::uint32_t local_index,
                                                const Tai64n& timestamp);

struct ReadInitiation {
  crypto::NoiseHandshake handshake;
  Tai64n timestamp{};
  std::uint32_t sender_index = 0;
};

// An initiation with a valid mac1 from the configuration's peer; none for anything else.
std::optional<ReadInitiation> read_initiation(const WireGuardConfig& config, const crypto::PublicKey& own_public_key,
                                              const Initiation& initiation);

struct Answer {
  crypto::NoiseTransport transport;
  crypto::Bytes datagram;  // the 92-byte response
};

// Message 2 with an empty payload, and the responder's transport keys.
std::optional<Answer> answer_initiation(const WireGuardConfig& config, ReadInitiation& read, std::uint32_t local_index);

// The initiator's transport keys once the response reads; the pending handshake is read on a
// copy, so a forged or broken response leaves it as it was.
std::optional<crypto::NoiseTransport> read_response(const crypto::NoiseHandshake& pending, const Response& response);

}  // namespace tavro::wg
