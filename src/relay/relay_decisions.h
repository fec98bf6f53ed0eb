#pragma once
// The relay client's decisions, apart from its thread: what the start does with the files it
// found, how a failed enrollment goes on, the tunnel check, the hub's local-network shortcut
// and the texts of its notices.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/clock.h"
#include "relay/relay_error.h"
#include "relay/relay_identity.h"
#include "relay/relay_status.h"
#include "wg/config_text.h"

namespace tavro::relay {

enum class StartAction {
  StartImported,  // a configuration without device id and no identity
  Resume,         // a configuration and an identity of the same device
  Enroll,         // everything else
};

StartAction decide_start(const std::optional<wg::WireGuardConfig>& config,
                         const std::optional<RelayIdentity>& identity);

// How an enrollment goes on after a failed request: for good, or again after a delay.
struct EnrollFailure {
  struct Final {
    std::string text;
  };
  struct Retry {
    std::chrono::seconds delay{};
    std::uint32_t failure_count = 0;  // the count from now on
    std::string text;                 // "{} Trying again in {} s."
  };
  std::variant<Final, Retry> outcome;
};

EnrollFailure enroll_failure(const RelayError& error, std::uint32_t failure_count);

// 2 to the power of the smaller of the count and 5, at most 30 s.
std::chrono::seconds enroll_backoff(std::uint32_t failure_count);

// The state the tunnel check gives: Online while the last handshake is under 180 s old.
RelayState tunnel_check_state(std::optional<Instant> last_handshake, Instant now);

// Whether the check may change this state (only Connecting and Online are its own).
bool tunnel_check_applies(const RelayState& current);

// The hub's local-network endpoint goes first when this PC is in the hub's network and the
// configuration names the default hub.
bool use_hub_lan_shortcut(std::optional<std::uint32_t> local_address, std::string_view configured_endpoint);

// "Can't import: {}" with the parser's text, which already cuts what may be a pasted secret key.
std::string import_failure_notice(std::string_view parser_error);

// "The relay gave this PC the address {}, which is outside {}."
std::string outside_network_text(std::uint32_t address);

inline constexpr std::string_view kLockTakenText =
    "Another TAVRO window on this PC is already using the internet relay.";
inline constexpr std::string_view kNotJoinedText = "This PC hasn't joined the internet relay yet.";
inline constexpr std::string_view kInvalidPartnerText = "That is not a valid Partner ID (or it is this PC's own).";
inline constexpr std::string_view kResetFirstText = "Reset this PC's relay identity first.";
inline constexpr std::string_view kImportedText = "Settings imported.";
inline constexpr std::string_view kLeftText =
    "This PC left the relay. Its Partner ID and tunnel key are deleted. \"Join the relay\" gets a new ID.";
inline constexpr std::string_view kServerOnlineText = "The relay server is online.";
inline constexpr std::string_view kRejoinedText =
    "The relay had forgotten this PC, so it joined again with a new Partner ID.";
inline constexpr std::string_view kKeyConflictText = "This PC's key is already enrolled on the relay.";
inline constexpr std::string_view kNotSavedText =
    "Couldn't save this PC's relay identity, so it gets a new Partner ID next time.";

// "Not removed: {}".
std::string not_removed_text(const RelayError& error);

}  // namespace tavro::relay
