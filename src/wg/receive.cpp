#include "wg/receive.h"

#include "crypto/random.h"
#include "wg/handshake.h"
#include "wg/messages.h"
#include "wg/send.h"

namespace tavro::wg {
namespace {

void on_initiation(WireGuardEngine& engine, EngineState& state, const Initiation& initiation,
                   const UdpEndpoint& source) {
  auto read = read_initiation(engine.config, engine.own_public_key, initiation);
  if (!read || !is_newer(read->timestamp, state.last_timestamp)) return;
  state.last_timestamp = read->timestamp;
  std::uint32_t local_index = crypto::random_u32();
  auto answer = answer_initiation(engine.config, *read, local_index);
  if (!answer) return;
  engine.socket->send_to(answer->datagram, source);
  install_answered(state.sessions, TunnelSession{.created = engine.clock.now(),
                                                 .replay = {},
                                                 .transport = std::move(answer->transport),
                                                 .local_index = local_index,
                                                 .remote_index = read->sender_index});
  state.learned_endpoint = source;
  // The handshake is published once the hub's first data packet confirms the session.
}

void on_response(WireGuardEngine& engine, EngineState& state, const Response& response, const UdpEndpoint& source) {
  if (!mac1_matches(engine.own_public_key, response.mac1_covered, response.mac1)) return;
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
  engine.status->with([&](WireGuardStatus& status) {
    status.last_handshake = now;
    status.endpoint = source;
    status.tries = 0;
  });
  send_transport_packet(engine, state, crypto::ByteView());
}

std::optional<std::span<const std::uint8_t>> on_transport(WireGuardEngine& engine, EngineState& state,
                                                          crypto::ByteView datagram, const UdpEndpoint& source,
                                                          std::span<std::uint8_t> plaintext_room) {
  auto header = parse_transport_header(datagram);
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
  // Nothing but the three handled types of the right size is worth the lock.
  auto type = message_type(datagram);
  if (!type || *type == MessageType::CookieReply) return std::nullopt;
  return engine.state.with([&](EngineState& state) -> std::optional<std::span<const std::uint8_t>> {
    switch (*type) {
      case MessageType::HandshakeInitiation:
        on_initiation(engine, state, *parse_initiation(datagram), source);
        break;
      case MessageType::HandshakeResponse:
        on_response(engine, state, *parse_response(datagram), source);
        break;
      case MessageType::TransportData:
        return on_transport(engine, state, datagram, source, plaintext_room);
      case MessageType::CookieReply:
        break;
    }
    return std::nullopt;
  });
}

}  // namespace tavro::wg
