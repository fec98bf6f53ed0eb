#include "relay/relay_client.h"

#include <thread>

#include "base/thread.h"
#include "os/files.h"
#include "relay/constants.h"
#include "relay/relay_api.h"
#include "relay/relay_decisions.h"
#include "wg/keys.h"
#include "wg/tunnel_socket.h"

namespace tavro::relay {
namespace {

void fail_start(RelayThreadState& state) {
  state.lock.reset();
  set_relay_state(state, {RelayState::Failed{std::string(kLockTakenText)}});
}

std::optional<wg::WireGuardConfig> read_config(const StateFolder& files) {
  auto text = read_protected_file(files, kConfigFileName);
  if (!text) return std::nullopt;
  auto config = wg::parse_tunnel_config(*text);
  if (!config) return std::nullopt;
  return std::move(*config);
}

std::optional<RelayIdentity> read_identity(const StateFolder& files) {
  auto text = read_protected_file(files, kDeviceFileName);
  if (!text) return std::nullopt;
  return parse_device_file(*text);
}

// GET "/me": only a 401 means anything, that the relay has forgotten this PC.
void check_still_known(RelayThreadState& state) {
  RelayClient client = make_token_client(state.base_url, state.identity->token, state.env.agent);
  auto outcome = relay_request(client, "GET", "/me");
  if (!outcome && outcome.error().is_status(401)) rejoin(state);
}

void run_tunnel_check(RelayThreadState& state) {
  std::shared_ptr<wg::WireGuardEngine> engine = state.tunnel_slot->snapshot();
  if (!engine) return;
  auto last_handshake = engine->status->with([](const wg::WireGuardStatus& status) { return status.last_handshake; });
  engine.reset();
  RelayState checked = tunnel_check_state(last_handshake, state.env.now());
  RelayState current = state.status->with([](const RelayStatus& status) { return status.state; });
  if (tunnel_check_applies(current)) set_relay_state(state, std::move(checked));
}

}  // namespace

RelayEnvironment system_relay_environment(std::function<std::optional<std::uint32_t>()> local_ipv4) {
  return RelayEnvironment{
      .agent = curl_transport(),
      .now = [] { return std::chrono::steady_clock::now(); },
      .sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); },
      .local_ipv4 = std::move(local_ipv4),
      .resolve = wg::resolve_endpoint_v4,
      .start_engine = wg::start_engine,
      .protection = &relay_user_protection(),
  };
}

RelayParts make_relay(std::optional<std::filesystem::path> data_folder, std::string base_url, RepaintCallback repaint,
                      RelayEnvironment env) {
  auto [command_sender, command_receiver] = make_channel<RelayCommand>();
  auto [datagram_sender, datagram_receiver] = make_channel<wg::TunnelDatagram>();
  SharedRelayStatus status = make_relay_status();
  TunnelSlot tunnel_slot = make_shared_record<std::shared_ptr<wg::WireGuardEngine>>();
  TokenSlot token_slot = make_shared_record<std::optional<std::string>>();
  PartnerIdSlot partner_id_slot = make_shared_record<std::optional<std::uint32_t>>();
  RelayConnectFn connect = make_connect_via_relay(base_url, token_slot, command_sender, tunnel_slot, env);

  const os::UserProtection* protection = env.protection;
  auto state = std::make_unique<RelayThreadState>(RelayThreadState{
      .datagrams = std::move(datagram_sender),
      .commands = std::move(command_receiver),
      .base_url = std::move(base_url),
      .files = StateFolder{std::move(data_folder), protection},
      .config = std::nullopt,
      .identity = std::nullopt,
      .retry_deadline = std::nullopt,
      .status = status,
      .tunnel_slot = tunnel_slot,
      .token_slot = token_slot,
      .partner_id_slot = partner_id_slot,
      .repaint = std::move(repaint),
      .failure_count = 0,
      .pending_key = std::nullopt,
      .env = std::move(env),
      .lock = std::nullopt,
  });
  RelayHandle handle{
      std::move(command_sender), std::move(status),
      RelayLink{std::move(datagram_receiver), std::move(tunnel_slot), std::move(connect), std::move(partner_id_slot)}};
  return {std::move(handle), std::move(state)};
}

RelayHandle start_relay(std::optional<std::filesystem::path> data_folder, std::string base_url, RepaintCallback repaint,
                        RelayEnvironment env) {
  RelayParts parts = make_relay(std::move(data_folder), std::move(base_url), std::move(repaint), std::move(env));
  std::shared_ptr<RelayThreadState> state(std::move(parts.state));
  if (!spawn_detached_thread("relay", [state] { relay_thread_main(*state); })) fail_invariant("relay thread");
  return std::move(parts.handle);
}

bool relay_startup(RelayThreadState& state) {
  if (!state.files.folder) {
    fail_start(state);
    return false;
  }
  state.lock = take_relay_lock(*state.files.folder, state.files.owner());
  if (!state.lock) {
    fail_start(state);
    return false;
  }
  delete_state_file(state.files, kOldConfigFileName);
  delete_state_file(state.files, kOldTokenFileName);
  // Writes that a crash cut short hold sealed keys; no other writer runs while the lock is held.
  remove_unfinished_writes(state.files, kConfigFileName);
  remove_unfinished_writes(state.files, kDeviceFileName);

  std::optional<wg::WireGuardConfig> config = read_config(state.files);
  std::optional<RelayIdentity> identity = read_identity(state.files);
  switch (decide_start(config, identity)) {
    case StartAction::StartImported: start_tunnel(state, std::move(*config)); break;
    case StartAction::Resume:
      publish_identity(state, std::move(identity));
      start_tunnel(state, std::move(*config));
      check_still_known(state);
      break;
    case StartAction::Enroll: enroll(state); break;
  }
  return true;
}

void relay_tick(RelayThreadState& state) {
  if (state.retry_deadline && state.env.now() >= *state.retry_deadline) {
    state.retry_deadline.reset();
    enroll(state);
  }
  run_tunnel_check(state);
}

void relay_thread_main(RelayThreadState& state) {
  if (!relay_startup(state)) return;
  for (;;) {
    auto next = state.commands.recv_timeout(kCommandWait);
    if (std::holds_alternative<Disconnected>(next)) {
      stop_tunnel(state);
      state.lock.reset();
      return;
    }
    if (auto* command = std::get_if<RelayCommand>(&next)) handle_relay_command(state, *command);
    relay_tick(state);
  }
}

void set_notice(RelayThreadState& state, std::optional<std::string> notice) {
  state.status->with([&](RelayStatus& status) { status.notice = std::move(notice); });
  state.repaint();
}

void set_relay_state(RelayThreadState& state, RelayState next) {
  bool changed = state.status->with([&](RelayStatus& status) {
    if (status.state == next) return false;
    status.state = std::move(next);
    return true;
  });
  if (changed) state.repaint();
}

void publish_identity(RelayThreadState& state, std::optional<RelayIdentity> identity) {
  std::optional<std::string> token = identity ? std::optional(identity->token) : std::nullopt;
  std::optional<std::uint32_t> partner_id = identity ? std::optional(identity->partner_id) : std::nullopt;
  state.token_slot->with([&](std::optional<std::string>& slot) { slot = token; });
  state.partner_id_slot->with([&](std::optional<std::uint32_t>& slot) { slot = partner_id; });
  state.status->with([&](RelayStatus& status) { status.partner_id = partner_id; });
  state.identity = std::move(identity);
  state.repaint();
}

void stop_tunnel(RelayThreadState& state) {
  state.tunnel_slot->with([](std::shared_ptr<wg::WireGuardEngine>& slot) {
    std::shared_ptr<wg::WireGuardEngine> engine = std::exchange(slot, nullptr);
    if (engine) wg::stop_engine(*engine);
  });
  state.status->with([](RelayStatus& status) { status.tunnel_stats.reset(); });
}

void start_tunnel(RelayThreadState& state, wg::WireGuardConfig config) {
  stop_tunnel(state);
  std::vector<wg::UdpEndpoint> candidates;
  if (use_hub_lan_shortcut(state.env.local_ipv4(), config.endpoint)) {
    if (auto hub_lan = state.env.resolve(kHubLanEndpoint)) candidates.push_back(*hub_lan);
  }
  state.status->with([&](RelayStatus& status) {
    status.address = config.address;
    status.endpoint = config.endpoint;
    status.public_key = wg::key_to_base64(wg::tunnel_config_public_key(config).array());
    status.imported = !config.device_id.has_value();
  });
  auto started = state.env.start_engine(config, std::move(candidates), state.datagrams);
  RelayState next{RelayState::Connecting{}};
  if (started) {
    std::shared_ptr<wg::WireGuardEngine> engine = std::move(*started);
    state.status->with([&](RelayStatus& status) { status.tunnel_stats = engine->status; });
    state.tunnel_slot->with([&](std::shared_ptr<wg::WireGuardEngine>& slot) { slot = std::move(engine); });
  } else {
    next = {RelayState::Failed{std::move(started.error())}};
  }
  set_relay_state(state, std::move(next));
  state.config = std::move(config);
}

void forget_identity(RelayThreadState& state) {
  stop_tunnel(state);
  delete_state_file(state.files, kConfigFileName);
  delete_state_file(state.files, kDeviceFileName);
  state.config.reset();
  state.pending_key.reset();
  state.retry_deadline.reset();
  publish_identity(state, std::nullopt);
  state.status->with([](RelayStatus& status) {
    status.address.reset();
    status.endpoint.reset();
    status.public_key.reset();
    status.imported = false;
  });
}

void rejoin(RelayThreadState& state) {
  forget_identity(state);
  set_notice(state, std::string(kRejoinedText));
  enroll(state);
}

}  // namespace tavro::relay
