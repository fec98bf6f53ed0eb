#pragma once
// The relay client: its thread "relay", the state the thread owns, and the handle the window
// process gets from start_relay.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "base/shared.h"
#include "crypto/bytes.h"
#include "relay/enroll_reply.h"
#include "relay/http_transport.h"
#include "relay/relay_command.h"
#include "relay/relay_identity.h"
#include "relay/relay_link.h"
#include "relay/relay_status.h"
#include "relay/state_files.h"
#include "wg/config_text.h"
#include "wg/engine.h"

namespace tavro::relay {

using TokenSlot = Shared<std::optional<std::string>>;
using StartEngineFn = std::function<std::expected<std::shared_ptr<wg::WireGuardEngine>, std::string>(
    wg::WireGuardConfig, std::vector<wg::UdpEndpoint>, Sender<wg::TunnelDatagram>)>;

// What the relay client takes from outside; tests give their own.
struct RelayEnvironment {
  HttpTransport agent;
  std::function<Instant()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
  std::function<std::optional<std::uint32_t>()> local_ipv4;
  ResolveEndpoint resolve;
  StartEngineFn start_engine;
  const os::UserProtection* protection = nullptr;
};

// libcurl, the system clocks, the engine and the protection of relay_user_protection; the
// primary IPv4 address comes from the caller (the session's local_ipv4).
RelayEnvironment system_relay_environment(std::function<std::optional<std::uint32_t>()> local_ipv4);

struct RelayHandle {
  RelayCommandSender commands;
  SharedRelayStatus status;
  RelayLink link;
};

// Owned by the relay thread alone.
struct RelayThreadState {
  Sender<wg::TunnelDatagram> datagrams;
  Receiver<RelayCommand> commands;
  std::string base_url;
  StateFolder files;
  std::optional<wg::WireGuardConfig> config;
  std::optional<RelayIdentity> identity;
  std::optional<Instant> retry_deadline;
  SharedRelayStatus status;
  TunnelSlot tunnel_slot;
  TokenSlot token_slot;
  PartnerIdSlot partner_id_slot;
  RepaintCallback repaint;
  std::uint32_t failure_count = 0;
  std::optional<crypto::Key32> pending_key;
  RelayEnvironment env;
  std::optional<RelayLock> lock;
};

struct RelayParts {
  RelayHandle handle;
  std::unique_ptr<RelayThreadState> state;
};

// The handle and the thread's state, without the thread (tests turn it by hand).
RelayParts make_relay(std::optional<std::filesystem::path> data_folder, std::string base_url, RepaintCallback repaint,
                      RelayEnvironment env);

// Starts the thread "relay" and returns at once.
RelayHandle start_relay(std::optional<std::filesystem::path> data_folder, std::string base_url, RepaintCallback repaint,
                        RelayEnvironment env);

// The thread's steps: the start (false: the thread ends), one command, and what every turn of
// the command loop does after its wait.
bool relay_startup(RelayThreadState& state);
void handle_relay_command(RelayThreadState& state, const RelayCommand& command);
void relay_tick(RelayThreadState& state);
void relay_thread_main(RelayThreadState& state);

// Operations on the thread's state, shared by the commands and the enrollment.
void set_notice(RelayThreadState& state, std::optional<std::string> notice);
void set_relay_state(RelayThreadState& state, RelayState next);
void publish_identity(RelayThreadState& state, std::optional<RelayIdentity> identity);
void stop_tunnel(RelayThreadState& state);
void start_tunnel(RelayThreadState& state, wg::WireGuardConfig config);
void forget_identity(RelayThreadState& state);
void rejoin(RelayThreadState& state);
void enroll(RelayThreadState& state);

// The connect-via-relay call of the session's lookups: the base URL, the token slot and its
// own command sender; own_address tells this PC's tunnel address (never a partner's).
RelayConnectFn make_connect_via_relay(std::string base_url, TokenSlot token_slot, RelayCommandSender rejoin_sender,
                                      TunnelSlot tunnel_slot, RelayEnvironment env);

}  // namespace tavro::relay
