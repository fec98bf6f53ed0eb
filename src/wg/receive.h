#pragma once
// What one received datagram does: a handshake initiation answered as responder, a response
// that completes this side's initiation, or a transport packet opened into its plaintext.
// Anything malformed, unauthenticated or replayed changes nothing.
#include <optional>
#include <span>

#include "wg/engine.h"

namespace tavro::wg {

// Takes the engine lock for a datagram of a handled type. The plaintext of a transport packet,
// opened into the plaintext room (at least as large as the datagram), is returned when it is
// not empty; the caller hands it to the tunnel IPv4 layer outside the lock.
std::optional<std::span<const std::uint8_t>> receive_datagram(WireGuardEngine& engine, crypto::ByteView datagram,
                                                              const UdpEndpoint& source,
                                                              std::span<std::uint8_t> plaintext_room);

}  // namespace tavro::wg
