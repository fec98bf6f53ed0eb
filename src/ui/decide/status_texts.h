#pragma once
// The texts and colours of the status bar: the session's status line and the relay indicator.
#include <cstdint>
#include <optional>
#include <string>

#include "net/session_shared.h"
#include "relay/relay_status.h"

namespace tavro::ui {

struct ColouredText {
  std::string text;
  std::uint32_t colour;  // 0xRRGGBB
  friend bool operator==(const ColouredText&, const ColouredText&) = default;
};

// The status line of the home layout; none while this PC controls or is controlled.
std::optional<ColouredText> status_line(const net::SessionStatus& status);

// The relay indicator at the right of the status bar.
ColouredText relay_status_dot(const relay::RelayStatus& status);

}  // namespace tavro::ui
