#pragma once
// The three tunnel sessions: current (used for sending), previous (replaced by the last
// handshake this side initiated, still read) and next (answered as responder, waiting for
// the hub's first data packet).
#include <cstdint>
#include <optional>

#include "base/clock.h"
#include "crypto/noise_transport.h"
#include "crypto/replay_window.h"

namespace tavro::wg {

struct TunnelSession {
  Instant created;
  crypto::ReplayWindow replay;
  crypto::NoiseTransport transport;
  std::uint64_t send_counter = 0;
  std::uint32_t local_index = 0;   // what the hub puts into packets to this PC
  std::uint32_t remote_index = 0;  // what this PC puts into packets to the hub
};

struct SessionSlots {
  std::optional<TunnelSession> current;
  std::optional<TunnelSession> previous;
  std::optional<TunnelSession> next;
};

enum class Slot { Current, Previous, Next };

// Which session an index names, looked up in the order current, previous, next.
std::optional<Slot> find_session(const SessionSlots& slots, std::uint32_t local_index);
TunnelSession& session_in(SessionSlots& slots, Slot slot);

// A handshake completed as initiator: the new session is current, the old current previous.
void install_initiated(SessionSlots& slots, TunnelSession session);
// A handshake completed as responder: the new session waits as next.
void install_answered(SessionSlots& slots, TunnelSession session);
// The first authenticated packet on next: next becomes current, the old current previous.
void promote_next(SessionSlots& slots);
// Drops every session older than 180 s.
void drop_expired(SessionSlots& slots, Instant now);

// More than 180 s since the handshake: no longer read.
bool is_expired(const TunnelSession& session, Instant now);
// 180 whole seconds or more: no longer used for sending.
bool is_too_old_to_send(const TunnelSession& session, Instant now);

// Elapsed whole seconds, for the timers that count in them.
std::int64_t whole_seconds_since(Instant since, Instant now);

}  // namespace tavro::wg
