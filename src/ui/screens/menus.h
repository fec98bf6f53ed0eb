#pragma once
// The menu bar: the Connection, Settings and Help menus.
#include "net/session_shared.h"
#include "ui/shell/gui_context.h"

namespace tavro::ui {

class App;

// The content of the top panel "menu".
void menu_panel_body(App& app, GuiContext& context);
void menu_bar(App& app, GuiContext& context);

void connection_menu(App& app, GuiContext& context);
void settings_menu(const net::SessionShared& session, bool& relay_window_open, bool& admin_window_open);
void help_menu(bool& about_open, bool& guide_open);

// "Disconnect" is offered only during a session.
bool disconnect_enabled(const net::SessionStatus& last_status);

}  // namespace tavro::ui
