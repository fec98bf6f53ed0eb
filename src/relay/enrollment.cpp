#include "crypto/base64.h"
#include "relay/constants.h"
#include "relay/enroll_reply.h"
#include "relay/relay_api.h"
#include "relay/relay_client.h"
#include "relay/relay_decisions.h"
#include "wg/keys.h"

namespace tavro::relay {
namespace {

const crypto::Key32& pending_key(RelayThreadState& state) {
  if (!state.pending_key) state.pending_key = wg::generate_private_key();
  return *state.pending_key;
}

std::expected<std::optional<Json>, RelayError> send_enroll(RelayThreadState& state, const RelayClient& client) {
  crypto::PublicKey public_key = wg::public_key_from_private(pending_key(state));
  return relay_request(client, "POST", "/enroll", Json{{"public_key", crypto::base64_encode(public_key.view())}});
}

void plan_retry(RelayThreadState& state, const RelayError& error) {
  EnrollFailure failure = enroll_failure(error, state.failure_count);
  if (auto* final = std::get_if<EnrollFailure::Final>(&failure.outcome)) {
    set_relay_state(state, {RelayState::Failed{std::move(final->text)}});
    return;
  }
  auto& retry = std::get<EnrollFailure::Retry>(failure.outcome);
  state.failure_count = retry.failure_count;
  state.retry_deadline = state.env.now() + retry.delay;
  set_relay_state(state, {RelayState::Retrying{std::move(retry.text)}});
}

wg::WireGuardConfig tunnel_config_of(const EnrollReply& reply, const crypto::Key32& private_key) {
  wg::WireGuardConfig config;
  config.endpoint = reply.endpoint;
  config.allowed_ips = {*wg::parse_ipv4_net(kRelayNetworkText)};
  config.device_id = reply.identity.device_id;
  config.private_key = private_key;
  config.peer_public_key = reply.hub_public_key;
  config.address = reply.assigned_ip;
  config.persistent_keepalive = wg::kDefaultKeepaliveSeconds;
  return config;
}

void save_enrollment(RelayThreadState& state, const RelayIdentity& identity, const wg::WireGuardConfig& config) {
  bool saved = write_protected_file(state.files, kDeviceFileName, device_file_text(identity)) &&
               write_protected_file(state.files, kConfigFileName, wg::write_tunnel_config(config));
  if (!saved) set_notice(state, std::string(kNotSavedText));
}

}  // namespace

void enroll(RelayThreadState& state) {
  set_relay_state(state, {RelayState::Joining{}});
  RelayClient client = make_http_client(state.base_url, state.env.agent);
  auto outcome = send_enroll(state, client);
  for (int sent = 1; !outcome && outcome.error().is_status(409); ++sent) {
    state.pending_key.reset();
    if (sent == kMaxEnrollRequests) {
      set_relay_state(state, {RelayState::Failed{std::string(kKeyConflictText)}});
      return;
    }
    outcome = send_enroll(state, client);
  }
  if (!outcome) {
    plan_retry(state, outcome.error());
    return;
  }
  auto reply =
      *outcome ? check_enroll_reply(**outcome, state.env.resolve) : std::unexpected(RelayError{RelayError::BadReply{}});
  if (!reply) {
    plan_retry(state, reply.error());
    return;
  }
  if (!assigned_address_allowed(reply->assigned_ip)) {
    set_relay_state(state, {RelayState::Failed{outside_network_text(reply->assigned_ip)}});
    return;
  }
  wg::WireGuardConfig config = tunnel_config_of(*reply, *state.pending_key);
  save_enrollment(state, reply->identity, config);
  state.pending_key.reset();
  state.failure_count = 0;
  publish_identity(state, reply->identity);
  start_tunnel(state, std::move(config));
}

}  // namespace tavro::relay
