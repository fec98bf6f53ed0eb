#include "net/session_loop.h"

#include <string>
#include <vector>

#include "net/constants.h"
#include "net/datagrams.h"
#include "net/inner_messages.h"
#include "net/search.h"

namespace tavro::net {
namespace {

Session* established_session(NetState& state) {
  auto* established = std::get_if<LinkPhase::Established>(&state.phase.state);
  return established ? &established->session : nullptr;
}

void send_chat(NetState& state, const std::string& text) {
  Session* session = established_session(state);
  if (!session) return;
  if (text.size() > kMaxSentChatTextBytes) {
    // Never shown as sent, so never re-sent; the text itself stays out of the log.
    state.log("Chat message not sent: " + std::to_string(text.size()) + " bytes, more than " +
              std::to_string(kMaxSentChatTextBytes));
    return;
  }
  std::uint32_t id = ++session->chat_seq;
  Bytes message = build_chat_message(id, text);
  send_transport(*session->sender, message);
  Instant now = state.now();
  session->last_sent = now;
  add_unacked_chat(*session, {std::move(message), id, now});
  state.shared->with([&](SessionState& shared) { append_chat_line(shared, {text, true, id}); });
  state.repaint();
}

void send_inputs(SessionSender& sender, const std::vector<InputEvent>& events) {
  for (const InputEvent& event : events) send_transport(sender, build_input_message(event));
}

void send_input(NetState& state, const InputEvent& event) {
  Session* session = established_session(state);
  if (!session || session->incoming) return;
  Instant now = state.now();
  send_inputs(*session->sender, session->input_copies.send(event, now));
  session->last_sent = now;
}

void note_tunnel_source(NetState& state, const wg::TunnelDatagram& datagram) {
  state.send_path.reply_ports->with([&](ReplyPortMap& ports) {
    std::pair key{datagram.from.address, datagram.from.port};
    if (datagram.to_port == state.send_path.local_port) {
      ports.erase(key);
      return;
    }
    if (ports.size() > kReplyPortsLimit) ports.clear();
    ports[key] = datagram.to_port;
  });
}

void run_established_timers(NetState& state, Instant now) {
  Session& session = *established_session(state);
  std::optional<IpAddress> unconfirmed_peer;
  if (!session.confirmed && now - session.started > kUnconfirmedSessionTimeout) {
    unconfirmed_peer = session.sender->peer().ip;
  }
  bool lost = now - session.last_received > kSessionLostAfter;
  send_inputs(*session.sender, session.input_copies.due(now));
  std::chrono::milliseconds keepalive_after =
      session.input_copies.holds_down() ? kKeepaliveWhileHoldingAfter : kKeepaliveAfter;
  if (!lost && now - session.last_sent > keepalive_after) {
    send_transport(*session.sender, build_keepalive_message());
    session.last_sent = now;
  }
  for (UnackedChat& chat : session.unacked_chats) {
    if (now - chat.last_sent > kChatResendAfter) {
      send_transport(*session.sender, chat.bytes);
      chat.last_sent = now;
    }
  }
  std::uint64_t sent = session.sender->sent_bytes();
  bool allow_input = state.shared->with([sent](SessionState& shared) {
    shared.bytes_sent = sent;
    return shared.allow_input;
  });
  // Switched off, input stops at once: nothing the partner pressed stays down. Nor does it
  // when the partner has gone silent: the releases it sends may be lost with the link.
  if (!allow_input || now - session.last_received > kReleaseHeldInputAfterSilence) release_held_input(state);

  if (unconfirmed_peer) {
    state.phase = {};
    record_wrong_password(state, *unconfirmed_peer);
  } else if (lost) {
    end_session(state, "Connection lost", false);
  }
}

}  // namespace

void handle_command(NetState& state, const NetCommand& command) {
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, NetCommand::Connect>) {
          handle_connect(state, value);
        } else if constexpr (std::is_same_v<T, NetCommand::Disconnect>) {
          end_session(state, "Disconnected", true);
        } else if constexpr (std::is_same_v<T, NetCommand::SendChat>) {
          send_chat(state, value.text);
        } else {
          send_input(state, value.event);
        }
      },
      command.command);
}

void run_timers(NetState& state, Instant now) {
  if (std::holds_alternative<LinkPhase::Searching>(state.phase.state)) {
    run_search_timers(state, now);
  } else if (auto* awaiting = std::get_if<LinkPhase::AwaitingResponse>(&state.phase.state)) {
    if (now - awaiting->sent_at > kHandshakeAnswerTimeout) {
      end_session(state, std::nullopt, false);
      set_status(state, {SessionStatus::Failed{"The partner did not answer the handshake"}});
    } else if (now - awaiting->last_sent > kHandshakeInitRepeatAfter) {
      // The message or its answer was lost; the partner answers a copy as it did the first.
      send_to_partner(state.send_path, awaiting->init, awaiting->partner);
      awaiting->last_sent = now;
    }
  } else if (std::holds_alternative<LinkPhase::Established>(state.phase.state)) {
    run_established_timers(state, now);
  }
}

bool run_net_turn(NetState& state, std::span<std::uint8_t> receive_buffer) {
  for (;;) {
    auto next = state.commands.try_recv();
    if (std::holds_alternative<Disconnected>(next)) {
      end_session(state, std::nullopt, true);
      return false;
    }
    if (!std::holds_alternative<NetCommand>(next)) break;
    handle_command(state, std::get<NetCommand>(next));
  }
  for (;;) {
    auto answer = state.answers_rx.try_recv();
    if (!std::holds_alternative<RelayAnswer>(answer)) break;
    handle_relay_answer(state, std::get<RelayAnswer>(answer));
  }
  if (state.tunnel_datagrams) {
    for (;;) {
      auto next = state.tunnel_datagrams->try_recv();
      if (!std::holds_alternative<wg::TunnelDatagram>(next)) break;
      const auto& datagram = std::get<wg::TunnelDatagram>(next);
      note_tunnel_source(state, datagram);
      handle_datagram(state, datagram.payload, SocketAddress::v4(datagram.from.address, datagram.from.port), true);
    }
  }
  if (auto received = state.socket->receive(receive_buffer)) {
    Bytes datagram(receive_buffer.begin(), receive_buffer.begin() + static_cast<std::ptrdiff_t>(received->size));
    handle_datagram(state, datagram, received->source, false);
  }
  run_timers(state, state.now());
  return true;
}

void run_net_loop(NetState state) {
  std::vector<std::uint8_t> buffer(kReceiveBufferBytes, 0);
  while (run_net_turn(state, buffer)) {
  }
}

}  // namespace tavro::net
