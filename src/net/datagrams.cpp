#include "net/datagrams.h"

#include <algorithm>
#include <string>

#include "crypto/random.h"
#include "identity/id.h"
#include "identity/psk.h"
#include "net/chat_text.h"
#include "net/constants.h"
#include "net/inner_messages.h"
#include "net/partner_handshake.h"
#include "net/screen_receive.h"
#include "net/wire.h"

namespace tavro::net {
namespace {

void fail_handshake(NetState& state, std::string text) {
  end_session(state, std::nullopt, false);
  set_status(state, {SessionStatus::Failed{std::move(text)}});
}

void on_probe(NetState& state, const Probe& probe, const SocketAddress& source, bool via_tunnel) {
  bool mine = probe.asked_id == state.own_id || (via_tunnel && relay_id(state.partner_id_slot) == probe.asked_id);
  // The source may be forged: this PC must not answer one address at any rate.
  if (!mine || !state.probe_replies.allow(source.ip, state.now())) return;
  send_to_partner(state.send_path, build_probe_reply(probe.asked_id, state.identity.public_key), source);
}

void on_probe_reply(NetState& state, const ProbeReply& reply, const SocketAddress& source) {
  auto* search = std::get_if<LinkPhase::Searching>(&state.phase.state);
  if (!search || reply.asked_id != search->target_id) return;
  auto* answered = std::get_if<RelayLookup::Answered>(&search->relay_lookup.state);
  bool from_relay_address = answered && answered->address == source;
  if (!from_relay_address && identity::id_from_public_key(reply.static_key) != search->target_id) return;

  std::uint32_t target_id = search->target_id;
  Bytes payload = build_init_payload({.own_id = state.own_id,
                                      .target_id = target_id,
                                      .relay_partner_id = relay_id(state.partner_id_slot).value_or(0)});
  auto handshake = start_initiator_handshake(state.identity.private_key, reply.static_key, search->psk);
  if (!handshake) return fail_handshake(state, "Could not start the handshake");
  std::uint32_t local_index = crypto::random_u32();
  auto message = write_handshake_message(*handshake, payload);
  if (!message) return fail_handshake(state, "Could not start the handshake");

  Bytes init = build_handshake_init(local_index, *message);
  send_to_partner(state.send_path, init, source);
  Instant now = state.now();
  state.phase = {LinkPhase::AwaitingResponse{.sent_at = now,
                                             .handshake = std::move(*handshake),
                                             .local_index = local_index,
                                             .target_id = target_id,
                                             .init = std::move(init),
                                             .partner = source,
                                             .last_sent = now}};
  set_status(state, {SessionStatus::Handshaking{}});
}

// Refuses a source under an active lock-out, with the refusal's log line once per lock-out.
bool refused_for_lockout(NetState& state, const IpAddress& address) {
  auto refusal = refuse_locked_out(state.wrong_passwords, address, state.now());
  if (refusal && refusal->log_line) state.log(*refusal->log_line);
  return refusal.has_value();
}

const Session* unconfirmed_session(const LinkPhase& phase) {
  auto* established = std::get_if<LinkPhase::Established>(&phase.state);
  return established && !established->session.confirmed ? &established->session : nullptr;
}

void on_handshake_init(NetState& state, const HandshakeInit& init, ByteView datagram, const SocketAddress& source) {
  if (std::holds_alternative<LinkPhase::Searching>(state.phase.state) ||
      std::holds_alternative<LinkPhase::AwaitingResponse>(state.phase.state)) {
    return;
  }
  if (auto* established = std::get_if<LinkPhase::Established>(&state.phase.state);
      established && established->session.confirmed) {
    return;
  }
  if (const Session* pending = unconfirmed_session(state.phase);
      pending && std::ranges::equal(pending->opening_init, datagram)) {
    // The supporter's answer may have been lost: the same answer again, bounded as a read.
    if (state.handshake_inits.allow(source.ip, state.now())) {
      send_to_partner(state.send_path, pending->opening_response, source);
    }
    return;
  }
  if (refused_for_lockout(state, source.ip)) return;
  if (!state.handshake_inits.allow(source.ip, state.now())) return;

  // Read and check the sender's claim before the message may touch any state: a forged
  // datagram must not replace the unconfirmed session nor count a wrong password.
  auto read = read_handshake_init(state.identity.private_key, init.noise_message, state.own_id);
  if (!read || identity::id_from_public_key(read->initiator_key) != read->claim.claimed_id) return;

  if (const Session* pending = unconfirmed_session(state.phase)) {
    IpAddress replaced = pending->sender->peer().ip;
    state.phase = {};
    record_wrong_password(state, replaced);
    // Locked out by this very count: dropped without a refusal line.
    if (lockout_remaining(state.wrong_passwords, source.ip, state.now())) return;
  }

  if (read->claim.target_id != state.own_id && relay_id(state.partner_id_slot) != read->claim.target_id) return;
  std::string password = state.shared->with([](const SessionState& shared) { return shared.password; });
  crypto::NoiseHandshake& handshake = read->handshake;
  if (!handshake.set_psk(identity::derive_psk(read->claim.target_id, password))) return;
  state.log("Incoming connection from " + to_string(source.ip) + ": checking the password");

  auto message = write_handshake_message(handshake, {});
  if (!message) return;
  auto transport = handshake.into_transport();
  if (!transport) return;
  std::uint32_t local_index = crypto::random_u32();
  Bytes response = build_handshake_response(local_index, init.sender_index, *message);
  send_to_partner(state.send_path, response, source);
  Session session = new_session(state.send_path, state.now(),
                                {.incoming = true,
                                 .transport = *transport,
                                 .local_index = local_index,
                                 .remote_index = init.sender_index,
                                 .peer = source,
                                 .display_id = read->claim.display_id});
  session.opening_init.assign(datagram.begin(), datagram.end());
  session.opening_response = std::move(response);
  state.phase = {LinkPhase::Established{std::move(session)}};
}

void on_handshake_response(NetState& state, const HandshakeResponse& response, const SocketAddress& source) {
  auto* awaiting = std::get_if<LinkPhase::AwaitingResponse>(&state.phase.state);
  if (!awaiting || response.receiver_index != awaiting->local_index) return;
  LinkPhase::AwaitingResponse taken = std::move(*awaiting);
  state.phase = {};

  if (!read_handshake_message(taken.handshake, response.noise_message)) {
    return fail_handshake(state, "Wrong password");
  }
  auto transport = taken.handshake.into_transport();
  if (!transport) return fail_handshake(state, "Handshake failed");

  Session session = new_session(state.send_path, state.now(),
                                {.incoming = false,
                                 .transport = *transport,
                                 .local_index = taken.local_index,
                                 .remote_index = response.sender_index,
                                 .peer = source,
                                 .display_id = taken.target_id});
  session.confirmed = true;
  Bytes hello = build_hello_message();
  for (int i = 0; i < kHelloRepeats; ++i) send_transport(*session.sender, hello);
  state.phase = {LinkPhase::Established{std::move(session)}};
  set_status_connected(state, {SessionStatus::Controlling{}}, taken.target_id, source);
}

void confirm_incoming(NetState& state, Session& session, const SocketAddress& source) {
  session.confirmed = true;
  StopFlag stop = std::make_shared<std::atomic<bool>>(false);
  session.sender_stop = stop;
  state.env.start_screen_sender(stop, session.sender);
  state.wrong_passwords.erase(source.ip);
  state.log("Incoming connection from " + to_string(source.ip) + ": password correct, session started");
  state.shared->with([](SessionState& shared) { shared.chat.clear(); });
  set_status_connected(state, {SessionStatus::Controlled{}}, session.display_id, source);
}

void on_chat(NetState& state, Session& session, const ChatMessage& chat) {
  if (chat.text.size() > kMaxChatTextBytes) return;
  send_transport(*session.sender, build_chat_ack(chat.message_id));
  session.last_sent = state.now();
  if (!note_seen_chat(session, chat.message_id)) return;
  std::string text = decode_chat_text(chat.text);
  state.shared->with([&](SessionState& shared) {
    add_partner_chat_line(shared, {std::move(text), false, chat.message_id});
    ++shared.chat_received;
  });
  state.repaint();
}

void on_input(NetState& state, Session& session, ByteView message, std::uint64_t counter) {
  if (!session.incoming) return;
  if (!state.shared->with([](const SessionState& shared) { return shared.allow_input; })) return;
  auto event = parse_input_event(message);
  if (!event) return;
  // Sent before the input applied last, so overtaken by it: a late copy must not undo it.
  if (session.last_input_counter && counter < *session.last_input_counter) return;
  if (inject_partner_input(state, *event)) session.last_input_counter = counter;
}

void on_transport(NetState& state, const TransportPacket& packet, ByteView datagram, const SocketAddress& source) {
  auto* established = std::get_if<LinkPhase::Established>(&state.phase.state);
  if (!established || packet.receiver_index != established->session.local_index) return;
  Session& session = established->session;
  auto message = session.sender->transport().open_packet(packet);
  if (!message || !accept_counter(session.replay, packet.counter)) return;

  session.last_received = state.now();
  session.sender->set_peer(source);
  state.shared->with([&](SessionState& shared) { shared.bytes_received += datagram.size(); });
  if (!session.confirmed) confirm_incoming(state, session, source);

  auto kind = inner_kind(*message);
  if (!kind) return;
  switch (*kind) {
    case InnerKind::ScreenChunk:
      if (!session.incoming) receive_screen_chunk(state, session, *message);
      break;
    case InnerKind::Input: on_input(state, session, *message, packet.counter); break;
    case InnerKind::Chat:
      if (auto chat = parse_chat_message(*message)) on_chat(state, session, *chat);
      break;
    case InnerKind::Bye: end_session(state, "The partner ended the session", false); break;
    case InnerKind::ChatAck:
      if (auto id = parse_chat_ack(*message)) remove_pending_by_id(session, *id);
      break;
    case InnerKind::Keepalive:
    case InnerKind::Hello: break;
  }
}

}  // namespace

void handle_datagram(NetState& state, crypto::ByteView datagram, const SocketAddress& source, bool via_tunnel) {
  auto kind = datagram_kind(datagram);
  if (!kind) return;
  switch (*kind) {
    case DatagramKind::Probe:
      if (auto probe = parse_probe(datagram)) on_probe(state, *probe, source, via_tunnel);
      break;
    case DatagramKind::ProbeReply:
      if (auto reply = parse_probe_reply(datagram)) on_probe_reply(state, *reply, source);
      break;
    case DatagramKind::HandshakeInit:
      if (auto init = parse_handshake_init(datagram)) on_handshake_init(state, *init, datagram, source);
      break;
    case DatagramKind::HandshakeResponse:
      if (auto response = parse_handshake_response(datagram)) on_handshake_response(state, *response, source);
      break;
    case DatagramKind::TransportPacket:
      if (auto packet = parse_transport_packet(datagram)) on_transport(state, *packet, datagram, source);
      break;
  }
}

}  // namespace tavro::net
