#pragma once
// What the internet relay window shows, decided apart from its drawing: the status line, the
// grid's rows, the first button's label and whether Import may be pressed.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "relay/relay_status.h"
#include "ui/decide/status_texts.h"
#include "wg/engine.h"

namespace tavro::ui {

inline constexpr std::string_view kRelayWindowTitle = "Internet relay";
inline constexpr float kRelayWindowWidth = 500.0f;
inline constexpr float kRelayWindowBodyHeight = 360.0f;
inline constexpr std::chrono::seconds kRelayWindowRepaint{1};
// The last ping reply is shown while it is under this old.
inline constexpr std::chrono::seconds kPingShownWithin{40};

inline constexpr std::string_view kRelayIntro =
    "Every TAVRO joins this WireGuard relay by itself, so PCs on different networks reach each other by Partner ID.";
inline constexpr std::string_view kImportSection = "Use a WireGuard .conf file instead";
inline constexpr std::string_view kImportHint =
    "Paste a wg-quick file for this PC. Only the relay's 10.10.0.0/16 network is used.";
inline constexpr std::string_view kResetWarning =
    "This takes this PC off the relay and deletes its Partner ID and tunnel key. Joining again gives a new Partner ID. "
    "Other PCs are not touched.";
inline constexpr std::array<std::string_view, 6> kRelayGoodToKnow = {
    "• TAVRO holds no secret: this PC's own relay key and token are kept locked to this Windows user, and the password "
    "is never sent to the relay.",
    "• The hub only opens a short-lived path to one port of a partner after Connect asks for it. Sessions stay "
    "end-to-end encrypted and still need the partner's password.",
    "• After 3 wrong passwords from one address, this PC ignores that address for 1 minute, then longer.",
    "• All relay traffic passes one hub at one internet address: a little extra delay, and if the hub is down only "
    "same-network connections work.",
    "• Networks that block outgoing UDP to port 51824 can't use the relay (there is no fallback yet).",
    "• Use from outside the relay owner's own network has not been tested yet.",
};

// The dot colour and text of the status line.
ColouredText relay_state_line(const relay::RelayState& state);

// The rows of the grid: label and value.
std::vector<std::pair<std::string, std::string>> relay_grid_rows(std::optional<std::uint32_t> partner_id, bool imported,
                                                                 const std::optional<wg::WireGuardStatus>& stats,
                                                                 Instant now);

// "Join the relay" before this PC has ever joined, else "Reconnect".
std::string_view relay_first_button(const relay::RelayStatus& status);

// A paste box holding only white space cannot be imported.
bool import_enabled(std::string_view wg_quick_input);

}  // namespace tavro::ui
