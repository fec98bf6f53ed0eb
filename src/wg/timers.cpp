#include "wg/timers.h"

#include "crypto/random.h"
#include "wg/handshake.h"
#include "wg/send.h"
#include "wg/tunnel_ipv4.h"

namespace tavro::wg {
namespace {

// No session; or one old enough, or with enough packets sent, to rekey; or data that went out
// and got no authenticated packet back for 15 s (a hub that lost its state).
bool needs_handshake(const EngineState& state, Instant now) {
  const auto& current = state.sessions.current;
  if (!current || now - current->created > kRekeyAfter || current->send_counter >= kRekeyAfterMessages) return true;
  return state.unanswered_since && now - *state.unanswered_since > kNewHandshakeAfterUnanswered;
}

bool initiation_due(const EngineState& state, Instant now) {
  if (state.pending_initiation || !needs_handshake(state, now)) return false;
  return !state.last_initiation || whole_seconds_since(*state.last_initiation, now) >= kInitiationInterval.count();
}

void send_initiation(WireGuardEngine& engine, EngineState& state, Instant now) {
  UdpEndpoint destination = initiation_destination(engine, state);
  std::uint32_t local_index = crypto::random_u32();
  auto initiation = create_initiation(engine.config, engine.keys, local_index, tai64n(engine.clock.wall()));
  if (!initiation) return;
  send_handshake_message(engine, state, initiation->datagram, destination, now);
  state.pending_initiation = PendingInitiation{std::move(initiation->handshake), now, local_index};
  state.last_initiation = now;
  engine.status->with([](WireGuardStatus& status) { ++status.tries; });
}

}  // namespace

UdpEndpoint initiation_destination(const WireGuardEngine& engine, const EngineState& state) {
  if (state.learned_endpoint) return *state.learned_endpoint;
  return engine.candidates[state.attempts % engine.candidates.size()];
}

void run_timers(WireGuardEngine& engine, EngineState& state, Instant now) {
  drop_expired(state.sessions, now);
  const SessionSlots& sessions = state.sessions;
  if (!sessions.current && !state.pending_initiation && !sessions.next) state.learned_endpoint.reset();
  if (state.pending_initiation && now - state.pending_initiation->sent_at > kHandshakeTimeout) {
    bool hub_answered = state.pending_initiation->answered_with_cookie;
    state.pending_initiation.reset();
    if (!sessions.current) {
      state.learned_endpoint.reset();
      if (!hub_answered) ++state.attempts;
    }
  }
  if (initiation_due(state, now)) send_initiation(engine, state, now);
  if (!sessions.current) return;
  if (whole_seconds_since(state.last_sent, now) >= engine.config.persistent_keepalive) {
    send_transport_packet(engine, state, crypto::ByteView());
  }
  if (!state.last_ping_attempt || whole_seconds_since(*state.last_ping_attempt, now) >= kHubPingInterval.count()) {
    send_hub_ping(engine, state, now);
  }
}

}  // namespace tavro::wg
