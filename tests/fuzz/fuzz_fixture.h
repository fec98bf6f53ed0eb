#pragma once
// Fixed keys shared by the fuzz target and the seed corpus maker, so that the corpus holds
// handshake messages and transport packets the target can read all the way through.
#include <optional>

#include "crypto/noise_handshake.h"
#include "crypto/noise_transport.h"
#include "crypto/test_keys.h"
#include "crypto/x25519.h"
#include "identity/id.h"
#include "net/constants.h"

namespace tavro::fuzz {

using test::key_filled_with;

inline constexpr identity::Id kResponderId = 123456789;

inline crypto::Key32 initiator_static() { return key_filled_with(0x11); }
inline crypto::Key32 responder_static() { return key_filled_with(0x22); }
inline crypto::Key32 session_psk() { return key_filled_with(0x33); }

// The initiator with a fixed ephemeral key, so its message 1 is the same every run.
inline std::optional<crypto::NoiseHandshake> fixed_initiator() {
  return crypto::NoiseHandshake::start(crypto::NoiseRole::Initiator,
                                       {.protocol_name = net::kPartnerProtocolName,
                                        .local_static = initiator_static(),
                                        .remote_static = *crypto::public_key_of(responder_static()),
                                        .psk = session_psk(),
                                        .ephemeral = key_filled_with(0x44)});
}

// Transport keys of the direction the target opens (corpus packets are sealed with the reverse).
inline crypto::NoiseTransport receiving_transport() {
  return crypto::NoiseTransport(key_filled_with(0x55), key_filled_with(0x66));
}
inline crypto::NoiseTransport sending_transport() {
  return crypto::NoiseTransport(key_filled_with(0x66), key_filled_with(0x55));
}

}  // namespace tavro::fuzz
