#include "relay/constants.h"
#include "relay/relay_api.h"
#include "relay/relay_client.h"
#include "relay/relay_decisions.h"

namespace tavro::relay {
namespace {

void import_config(RelayThreadState& state, const std::string& text) {
  if (state.identity) {
    set_notice(state, std::string(kResetFirstText));
    return;
  }
  auto parsed = wg::parse_tunnel_config(text);
  if (!parsed) {
    set_notice(state, import_failure_notice(parsed.error()));
    return;
  }
  wg::WireGuardConfig config = std::move(*parsed);
  config.device_id.reset();
  (void)write_protected_file(state.files, kConfigFileName, wg::write_tunnel_config(config));
  // A stale enrollment must not replace the import at the next start.
  delete_state_file(state.files, kDeviceFileName);
  state.retry_deadline.reset();
  set_notice(state, std::string(kImportedText));
  start_tunnel(state, std::move(config));
}

void reset_identity(RelayThreadState& state) {
  if (state.identity) {
    RelayClient client = make_token_client(state.base_url, state.identity->token, state.env.agent);
    auto outcome = relay_request(client, "DELETE", "/me");
    if (!outcome && !outcome.error().is_status(401) && !outcome.error().is_status(404)) {
      set_notice(state, not_removed_text(outcome.error()));
      return;
    }
  }
  forget_identity(state);
  set_relay_state(state, {RelayState::NotJoined{}});
  set_notice(state, std::string(kLeftText));
}

void join(RelayThreadState& state) {
  state.retry_deadline.reset();
  state.failure_count = 0;
  // Shown by the next state change or the open window's repaint, without a wake-up of its own.
  state.status->with([](RelayStatus& status) { status.notice.reset(); });
  if (state.config) {
    start_tunnel(state, *state.config);
  } else {
    enroll(state);
  }
}

void check_server(RelayThreadState& state) {
  auto outcome = relay_request(make_http_client(state.base_url, state.env.agent), "GET", "/health");
  if (!outcome) {
    set_notice(state, relay_error_message(outcome.error()));
    return;
  }
  const Json* ok = *outcome ? json_member(**outcome, "ok") : nullptr;
  if (ok && ok->is_boolean() && ok->get<bool>()) {
    set_notice(state, std::string(kServerOnlineText));
  } else {
    set_notice(state, relay_error_message({RelayError::BadReply{}}));
  }
}

}  // namespace

void handle_relay_command(RelayThreadState& state, const RelayCommand& command) {
  using C = RelayCommand;
  if (const auto* import = std::get_if<C::Import>(&command.command)) {
    import_config(state, import->wg_quick);
  } else if (std::holds_alternative<C::Reset>(command.command)) {
    reset_identity(state);
  } else if (std::holds_alternative<C::Join>(command.command)) {
    join(state);
  } else if (std::holds_alternative<C::CheckServer>(command.command)) {
    check_server(state);
  } else if (const auto* again = std::get_if<C::Rejoin>(&command.command)) {
    // Only for the identity it was raised for: a late 401 of a forgotten token changes nothing.
    if (state.identity && state.identity->token == again->token) rejoin(state);
  }
}

}  // namespace tavro::relay
