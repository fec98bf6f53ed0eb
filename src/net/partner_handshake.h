#pragma once
// The partner session's use of the Noise handshake: its protocol name, empty prologue,
// 256-byte message and payload buffers, and the responder's placeholder pre-shared key.
#include <optional>

#include "crypto/bytes.h"
#include "crypto/noise_handshake.h"
#include "identity/id.h"
#include "net/handshake_payload.h"

namespace tavro::net {

std::optional<crypto::NoiseHandshake> start_initiator_handshake(const crypto::Key32& own_private_key,
                                                                const crypto::PublicKey& partner_key,
                                                                const crypto::Key32& psk);

// The responder starts with 32 zero bytes as pre-shared key; it learns the real one's ID
// only from message 1 and sets it with set_psk before writing message 2.
std::optional<crypto::NoiseHandshake> start_responder_handshake(const crypto::Key32& own_private_key);

// The next message; none on failure or when it would not fit the 256-byte buffer.
std::optional<crypto::Bytes> write_handshake_message(crypto::NoiseHandshake& handshake, crypto::ByteView payload);

// The payload of the partner's message; none on failure or a payload over 256 bytes.
std::optional<crypto::Bytes> read_handshake_message(crypto::NoiseHandshake& handshake, crypto::ByteView message);

// The responder's reading of message 1, before any of the acceptance checks that use it.
struct ReadInit {
  crypto::NoiseHandshake handshake;
  crypto::PublicKey initiator_key{};
  InitiatorClaim claim;
};

// Starts the responder handshake and reads message 1 and its payload; none when any step
// fails or the payload is under 4 bytes.
std::optional<ReadInit> read_handshake_init(const crypto::Key32& own_private_key, crypto::ByteView noise_message,
                                            identity::Id own_id);

}  // namespace tavro::net
