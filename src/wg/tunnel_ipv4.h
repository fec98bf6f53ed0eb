#pragma once
// The engine's IPv4 layer: received inner packets (UDP delivered as TunnelDatagrams, echo
// requests answered, hub ping replies timed), the hub ping, and UDP sent for the session code.
#include <cstdint>

#include "crypto/bytes.h"
#include "wg/engine.h"

namespace tavro::wg {

// One decrypted inner packet, on the engine thread outside the engine lock.
void handle_tunnel_ipv4(WireGuardEngine& engine, crypto::ByteView plaintext);

// The echo request to the hub; the caller holds the engine lock.
void send_hub_ping(WireGuardEngine& engine, EngineState& state, Instant now);

// One UDP datagram to a tunnel address; true when its transport packet went out. Takes the
// engine lock; the caller has decided that the destination goes through the tunnel.
bool send_udp_via_tunnel(WireGuardEngine& engine, std::uint16_t source_port, const UdpEndpoint& destination,
                         crypto::ByteView payload);

}  // namespace tavro::wg
