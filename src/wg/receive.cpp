#include "wg/receive.h"

#include "crypto/random.h"
#include "wg/handshake.h"
#include "wg/messages.h"
#include "wg/send.h"

namespace tavro::wg {
namespace {

// What needs no key agreement comes first (mac1 was checked before the lock): under load, an
// initiation without a valid mac2 gets a cookie reply instead, and one with a valid mac2 is
// limited by its source address.
bool worth_key_work(WireGuardEngine& engine, EngineState& state, const Initiation& initiation,
                    const UdpEndpoint& source, Instant now) {
  if (!state.initiation_load.count(now)) return true;
  Cookie cookie = state.cookie_checker.cookie_for(source, now);
  if (!mac2_matches(cookie, initiation.mac2_covered, initiation.mac2)) {
    engine.socket->send_to(cookie_reply(cookie, initiation.sender_index, initiation.mac1, engine.keys.cookie_out),
                           source);
    return false;
  }
  return state.handshake_limiter.allow(source.address, now);
}

void on_initiation(WireGuardEngine& engine, EngineState& state, const Initiation& initiation,
                   const UdpEndpoint& source) {
  Instant now = engine.clock.now();
  if (!worth_key_work(engine, state, initiation, source, now)) return;
  auto read = read_initiation(engine.config, engine.keys, initiation);
  if (!read || !is_newer(read->timestamp, state.last_timestamp)) return;
  state.last_timestamp = read->timestamp;
  std::uint32_t local_index = crypto::random_u32();
  auto answer = answer_initiation(engine.config, *read, local_index);
  if (!answer) return;
  send_handshake_message(engine, state, answer->datagram, source, now);
  install_answered(state.sessions, TunnelSession{.created = now,
                                                 .replay = {},
                                                 .transport = std::move(answer->transport),
                                                 .local_index = local_index,
                                                 .remote_index = read->sender_index});
  // Where this side sends, and the published handshake, change only once the hub's first data
  // packet confirms the session: a replayed initiation moves nothing.
}

void on_response(WireGuardEngine& engine, EngineState& state, const Response& response, const UdpEndpoint& source) {
  auto& pending = state.pending_initiation;
  if (!pending || pending->local_index != response.receiver_index) return;
  auto transport = read_response(pending->handshake, response);
  if (!transport) return;  // a forged or broken response leaves the initiation pending
  std::uint32_t local_index = pending->local_index;
  pending.reset();
  Instant now = engine.clock.now();
  install_initiated(state.sessions, TunnelSession{.created = now,
                                                  .replay = {},
                                                  .transport = std::move(*transport),
                                                  .local_index = local_index,
                                                  .remote_index = response.sender_index});
  state.learned_endpoint = source;
  state.unanswered_since.reset();
  engine.status->with([&](WireGuardStatus& status) {
    status.last_handshake = now;
    status.endpoint = source;
    status.tries = 0;
  });
  send_transport_packet(engine, state, crypto::ByteView());
}

// A cookie for the pending initiation, or for the response that set up `next`, is kept for the
// retries; nothing else changes.
void on_cookie_reply(WireGuardEngine& engine, EngineState& state, const CookieReply& reply) {
  auto& pending = state.pending_initiation;
  bool for_pending = pending && pending->local_index == reply.receiver_index;
  bool for_next = state.sessions.next && state.sessions.next->local_index == reply.receiver_index;
  if (!for_pending && !for_next) return;
  if (!take_cookie(state.cookie_jar, reply, engine.keys.cookie_in, engine.clock.now())) return;
  if (for_pending) pending->answered_with_cookie = true;
}

std::optional<std::span<const std::uint8_t>> on_transport(WireGuardEngine& engine, EngineState& state,
                                                          crypto::ByteView datagram, const UdpEndpoint& source,
                                                          std::span<std::uint8_t> plaintext_room) {
  auto header = parse_transport_header(datagram);
  if (header->counter >= kRejectAfterMessages) return std::nullopt;
  auto slot = find_session(state.sessions, header->receiver_index);
  if (!slot) return std::nullopt;
  TunnelSession& session = session_in(state.sessions, *slot);
  if (is_expired(session, engine.clock.now())) return std::nullopt;
  crypto::ByteView sealed = datagram.subspan(kTransportHeaderBytes);
  if (plaintext_room.size() < sealed.size() - kTagBytes) return std::nullopt;
  std::span<std::uint8_t> plaintext = plaintext_room.first(sealed.size() - kTagBytes);
  if (!session.transport.open(header->counter, sealed, plaintext)) return std::nullopt;
  if (!crypto::accept_counter(session.replay, header->counter)) return std::nullopt;
  std::optional<Instant> confirmed;
  if (*slot == Slot::Next) {
    confirmed = session.created;
    promote_next(state.sessions);
  }
  state.learned_endpoint = source;
  state.unanswered_since.reset();
  engine.status->with([&](WireGuardStatus& status) {
    status.rx_bytes += datagram.size();
    status.endpoint = source;
    if (confirmed) status.last_handshake = *confirmed;
  });
  if (plaintext.empty()) return std::nullopt;
  return plaintext;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> receive_datagram(WireGuardEngine& engine, crypto::ByteView datagram,
                                                              const UdpEndpoint& source,
                                                              std::span<std::uint8_t> plaintext_room) {
  // Nothing but the handled types of the right size, handshakes with their mac1, is worth the lock.
  auto type = message_type(datagram);
  if (!type) return std::nullopt;
  bool handshake = *type == MessageType::HandshakeInitiation || *type == MessageType::HandshakeResponse;
  if (handshake && !handshake_mac1_matches(datagram, engine.keys.mac1_in)) return std::nullopt;
  return engine.state.with([&](EngineState& state) -> std::optional<std::span<const std::uint8_t>> {
    switch (*type) {
      case MessageType::HandshakeInitiation: on_initiation(engine, state, *parse_initiation(datagram), source); break;
      case MessageType::HandshakeResponse: on_response(engine, state, *parse_response(datagram), source); break;
      case MessageType::CookieReply: on_cookie_reply(engine, state, *parse_cookie_reply(datagram)); break;
      case MessageType::TransportData: return on_transport(engine, state, datagram, source, plaintext_room);
    }
    return std::nullopt;
  });
}

}  // namespace tavro::wg
