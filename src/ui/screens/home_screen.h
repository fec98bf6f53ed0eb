#pragma once
// The home screen: this PC's ID and password on the left, the partner's on the right.
#include <optional>

#include "net/session_shared.h"
#include "ui/shell/gui_context.h"

namespace tavro::ui {

struct App;

// connecting: the session is Searching or Handshaking.
void two_column_layout(App& app, GuiContext& context, bool connecting);
void allow_remote_control_column(App& app);
void control_remote_column(App& app, GuiContext& context, bool connecting);
void id_row(App& app);
void password_row(const std::string& password, const net::SessionShared& session);
void cancel_connect_button(const std::optional<net::NetCommandSender>& net_commands, GuiContext& context);

}  // namespace tavro::ui
