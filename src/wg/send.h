#pragma once
// Sending on the current session; the caller holds the engine lock.
#include <cstddef>
#include <span>

#include "crypto/bytes.h"
#include "wg/engine.h"

namespace tavro::wg {

// Encrypts one plaintext (padded to a multiple of 16) into a transport packet to the learned
// endpoint; false without a current session or endpoint, or when the packet did not go out.
bool send_transport_packet(WireGuardEngine& engine, EngineState& state, crypto::ByteView plaintext);

// The room for a plaintext of this size inside the state's packet buffer, where
// send_prepared_packet finds it; callers that build a plaintext in place write it there.
std::span<std::uint8_t> plaintext_room(EngineState& state, std::size_t plaintext_bytes);
bool send_prepared_packet(WireGuardEngine& engine, EngineState& state, std::size_t plaintext_bytes);

// A handshake message (mac1 in place) with its mac2, to the destination; a send error is ignored.
void send_handshake_message(WireGuardEngine& engine, EngineState& state, std::span<std::uint8_t> message,
                            const UdpEndpoint& destination, Instant now);

}  // namespace tavro::wg
