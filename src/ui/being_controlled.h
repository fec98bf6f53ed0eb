#pragma once
// The being-controlled screen and the chat panel of a session.
#include <optional>
#include <string>

#include "net/session_shared.h"
#include "ui/gui_context.h"
#include "ui/panels.h"

namespace tavro::ui {

struct App;

inline constexpr float kChatPanelWidth = 280.0f;

// The content of the central panel while this PC is controlled.
void being_controlled_screen(const std::string& partner_text, const std::optional<net::NetCommandSender>& net_commands);

// Adds the right side panel "chat" to the area.
void chat_side_panel(PanelArea& area, App& app, GuiContext& context);

}  // namespace tavro::ui
