#pragma once
// The engine's timers, run under the engine lock at the end of every turn: session expiry,
// handshake time-outs, initiations and rekeys, keepalives and the hub ping.
#include "wg/engine.h"

namespace tavro::wg {

void run_timers(WireGuardEngine& engine, EngineState& state, Instant now);

// Where the next initiation goes: the learned endpoint, else the candidate the attempts select.
UdpEndpoint initiation_destination(const WireGuardEngine& engine, const EngineState& state);

}  // namespace tavro::wg
