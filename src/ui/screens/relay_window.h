#pragma once
// The internet relay window: the relay client's state, its Partner ID and tunnel figures, the
// buttons that send it commands, the paste box for a wg-quick file and the reset of the
// relay identity.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "relay/relay_status.h"
#include "ui/screens/app.h"
#include "ui/shell/gui_context.h"

namespace tavro::ui {

// Draws the window while relay_window_open is set, from copies of this frame; closing it
// also closes the reset confirmation. Asks for a frame every second while open.
void relay_window(App& app, GuiContext& context);

void relay_window_body(const relay::RelayStatus& status, const std::optional<wg::WireGuardStatus>& stats,
                       const WindowRelayHandle& relay_handle, std::string& wg_quick_input, bool& reset_confirm);

// A 10-point dot and the text, strong, in a row of items centred vertically; a long text wraps.
void dot_status_line(std::string_view text, std::uint32_t dot_colour);

}  // namespace tavro::ui
