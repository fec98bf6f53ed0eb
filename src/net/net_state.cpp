#include "net/net_state.h"

#include "base/crash.h"
#include "base/log.h"
#include "base/thread.h"
#include "identity/id.h"
#include "identity/password.h"
#include "net/constants.h"
#include "net/desktop_access.h"
#include "net/inner_messages.h"
#include "net/screen_sender.h"
#include "net/udp_socket.h"

namespace tavro::net {

NetEnvironment complete_environment(NetEnvironment env) {
  if (!env.now) env.now = [] { return std::chrono::steady_clock::now(); };
  if (!env.run_detached) {
    env.run_detached = [](std::function<void()> task) {
      if (!spawn_detached_thread("", std::move(task))) fail_invariant("relay lookup thread");
    };
  }
  if (!env.start_screen_sender) env.start_screen_sender = start_screen_sender;
  if (!env.inject_input) env.inject_input = inject_input_any;
  if (!env.log) env.log = log_line;
  if (!env.local_ipv4) env.local_ipv4 = local_ipv4;
  if (!env.resolve) env.resolve = resolve_ipv4;
  return env;
}

NetState new_net_state(identity::Identity identity, std::unique_ptr<DatagramSocket> socket, SessionShared shared,
                       Receiver<NetCommand> commands, std::optional<relay::RelayLink> link, RepaintCallback repaint,
                       NetEnvironment env) {
  auto [answers_tx, answers_rx] = make_channel<RelayAnswer>();
  std::uint32_t own_id = identity::id_from_public_key(identity.public_key);
  std::uint16_t local_port = socket->local_port().value_or(kFirstSessionPort);
  std::shared_ptr<DatagramSocket> path_socket = socket->duplicate();
  if (!path_socket) fail_invariant("socket clone");

  std::optional<Receiver<wg::TunnelDatagram>> tunnel_datagrams;
  std::optional<relay::TunnelSlot> tunnel_slot;
  std::optional<relay::RelayConnectFn> connect;
  relay::PartnerIdSlot partner_id_slot;
  if (link) {
    tunnel_datagrams.emplace(std::move(link->datagrams));
    tunnel_slot = link->tunnel_slot;
    connect = link->connect;
    partner_id_slot = link->partner_id_slot;
  } else {
    partner_id_slot = make_shared_record<std::optional<std::uint32_t>>();
  }

  return NetState{
      .commands = std::move(commands),
      .answers_tx = std::move(answers_tx),
      .answers_rx = std::move(answers_rx),
      .tunnel_datagrams = std::move(tunnel_datagrams),
      .identity = std::move(identity),
      .phase = {},
      .socket = std::move(socket),
      .send_path =
          SendPath{std::move(path_socket), make_shared_record<ReplyPortMap>(), std::move(tunnel_slot), local_port},
      .shared = std::move(shared),
      .partner_id_slot = std::move(partner_id_slot),
      .repaint = std::move(repaint),
      .wrong_passwords = {},
      .connect = std::move(connect),
      .own_id = own_id,
      .env = complete_environment(std::move(env)),
  };
}

void set_status(NetState& state, SessionStatus status) {
  state.shared->with([&](SessionState& shared) { shared.status = std::move(status); });
  state.repaint();
}

void set_status_connected(NetState& state, SessionStatus status, std::uint32_t partner_id, const SocketAddress& peer) {
  Instant now = state.now();
  state.shared->with([&](SessionState& shared) {
    shared.status = std::move(status);
    shared.partner_id = partner_id;
    shared.partner_addr = peer;
    shared.connected_since = now;
    shared.chat_received = 0;
    shared.bytes_received = 0;
    shared.bytes_sent = 0;
  });
  state.repaint();
}

bool inject_partner_input(NetState& state, const InputEvent& event) {
  if (!state.held_input.admit(event)) return false;
  state.env.inject_input(event);
  return true;
}

void release_held_input(NetState& state) {
  for (const InputEvent& release : state.held_input.release_all()) state.env.inject_input(release);
}

void end_session(NetState& state, std::optional<std::string> reason, bool send_bye) {
  LinkPhase old = std::exchange(state.phase, LinkPhase{});
  release_held_input(state);
  if (std::holds_alternative<LinkPhase::Idle>(old.state)) return;
  if (auto* established = std::get_if<LinkPhase::Established>(&old.state)) {
    Session& session = established->session;
    if (send_bye) {
      Bytes bye = build_bye_message();
      for (int i = 0; i < kByeRepeats; ++i) send_transport(*session.sender, bye);
    }
    if (session.sender_stop) (*session.sender_stop)->store(true);
  }
  old = {};
  bool new_password = state.shared->with([&](SessionState& shared) {
    shared.partner_addr.reset();
    shared.frame.reset();
    shared.connected_since.reset();
    bool was_controlled = shared.status.is<SessionStatus::Controlled>();
    if (was_controlled) shared.password = identity::new_password();
    if (!(shared.status.is<SessionStatus::Failed>() && !reason))
      shared.status = {SessionStatus::Idle{std::move(reason)}};
    return was_controlled;
  });
  if (new_password) state.log("Session ended: made a new password");
  state.repaint();
}

void record_wrong_password(NetState& state, const IpAddress& address) {
  state.log(note_wrong_password(state.wrong_passwords, address, state.now()));
}

std::optional<std::uint32_t> relay_id(const relay::PartnerIdSlot& slot) { return slot->snapshot(); }

}  // namespace tavro::net
