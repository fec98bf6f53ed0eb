#pragma once
// The session thread's loop: commands, relay answers, tunnel datagrams, one socket receive,
// then the timers of the current phase.
#include "net/net_state.h"

namespace tavro::net {

// One turn of the loop; false once the command channel has closed (the session has then been
// ended with bye).
bool run_net_turn(NetState& state, std::span<std::uint8_t> receive_buffer);

// Turns until the command channel closes.
void run_net_loop(NetState state);

void handle_command(NetState& state, const NetCommand& command);
void run_timers(NetState& state, Instant now);

}  // namespace tavro::net
