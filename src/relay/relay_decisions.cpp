#include "relay/relay_decisions.h"

#include <algorithm>

#include "base/white_space.h"
#include "relay/constants.h"
#include "wg/ipv4_net.h"

namespace tavro::relay {

StartAction decide_start(const std::optional<wg::WireGuardConfig>& config,
                         const std::optional<RelayIdentity>& identity) {
  if (config && !config->device_id && !identity) return StartAction::StartImported;
  if (config && identity && config->device_id && *config->device_id == identity->device_id) return StartAction::Resume;
  return StartAction::Enroll;
}

std::chrono::seconds enroll_backoff(std::uint32_t failure_count) {
  std::uint32_t exponent = std::min(failure_count, kBackoffExponentCap);
  return std::min(std::chrono::seconds(1u << exponent), std::chrono::seconds(kMaxBackoff));
}

EnrollFailure enroll_failure(const RelayError& error, std::uint32_t failure_count) {
  for (std::uint16_t final_status : {400, 401, 413, 507}) {
    if (error.is_status(final_status)) return {EnrollFailure::Final{relay_error_message(error)}};
  }
  std::chrono::seconds delay = kTooManyRequestsDelay;
  std::uint32_t count = failure_count;
  if (!error.is_status(429)) {
    delay = enroll_backoff(failure_count);
    count = failure_count + 1;
  }
  std::string text = relay_error_message(error) + " Trying again in " + std::to_string(delay.count()) + " s.";
  return {EnrollFailure::Retry{delay, count, std::move(text)}};
}

RelayState tunnel_check_state(std::optional<Instant> last_handshake, Instant now) {
  if (last_handshake && now - *last_handshake < kTunnelUpWithin) return {RelayState::Online{}};
  return {RelayState::Connecting{}};
}

bool tunnel_check_applies(const RelayState& current) {
  return current.is<RelayState::Connecting>() || current.is<RelayState::Online>();
}

bool use_hub_lan_shortcut(std::optional<std::uint32_t> local_address, std::string_view configured_endpoint) {
  static const wg::Ipv4Net hub_lan = *wg::parse_ipv4_net(kHubLanNetworkText);
  return local_address && hub_lan.contains(*local_address) &&
         trim_white_space(configured_endpoint) == kDefaultHubEndpoint;
}

std::string import_failure_notice(std::string_view parser_error) {
  return "Can't import: " + std::string(parser_error);
}

std::string outside_network_text(std::uint32_t address) {
  return "The relay gave this PC the address " + wg::format_ipv4(address) + ", which is outside " +
         std::string(kRelayNetworkText) + ".";
}

std::string not_removed_text(const RelayError& error) { return "Not removed: " + relay_error_message(error); }

}  // namespace tavro::relay
