#pragma once
// The chat panel of a session, drawn on both sides.
#include <optional>
#include <string>

#include "net/session_shared.h"
#include "ui/shell/gui_context.h"
#include "ui/widgets/panels.h"

namespace tavro::ui {

struct App;

inline constexpr float kChatPanelWidth = 280.0f;

// Adds the right side panel "chat" to the area; its left edge can be dragged.
void chat_side_panel(PanelArea& area, App& app, GuiContext& context);

// The panel's content: heading, the messages and the input row.
void draw_chat_panel(App& app, GuiContext& context);

// The messages as bubbles; drawing them marks every received one as read.
void chat_panel_body(const net::SessionShared& session);

// The message box and "Send".
void chat_input_row(const std::optional<net::NetCommandSender>& net_commands, std::string& chat_input);

}  // namespace tavro::ui
