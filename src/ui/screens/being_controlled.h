#pragma once
// The being-controlled screen.
#include <optional>
#include <string>

#include "net/session_shared.h"

namespace tavro::ui {

// The content of the central panel while this PC is controlled: the card with the partner,
// the allow-input switch and "End the session".
void being_controlled_screen(const std::string& partner_text, const std::optional<net::NetCommandSender>& net_commands,
                             const net::SessionShared& session);

}  // namespace tavro::ui
