#include "ui/screens/menus.h"

#include <imgui.h>

#include "identity/id.h"
#include "identity/password.h"
#include "ui/decide/home_decisions.h"
#include "ui/screens/app.h"
#include "ui/widgets/allow_input_checkbox.h"
#include "ui/widgets/widgets.h"

namespace tavro::ui {
namespace {

template <class Body>
void menu(const char* title, Body&& body) {
  if (!ImGui::BeginMenu(title)) return;
  EndScope end(ImGui::EndMenu);
  body();
}

}  // namespace

bool disconnect_enabled(const net::SessionStatus& last_status) {
  return last_status.is<net::SessionStatus::Controlling>() || last_status.is<net::SessionStatus::Controlled>();
}

void menu_panel_body(App& app, GuiContext& context) {
  if (!ImGui::BeginMenuBar()) return;
  EndScope end(ImGui::EndMenuBar);
  menu_bar(app, context);
}

void menu_bar(App& app, GuiContext& context) {
  menu("Connection", [&] { connection_menu(app, context); });
  menu("Settings", [&] { settings_menu(app.session, app.relay_window_open, app.admin_window_open); });
  menu("Help", [&] { help_menu(app.about_open, app.guide_open); });
}

void connection_menu(App& app, GuiContext& context) {
  if (ImGui::MenuItem("Copy my ID")) {
    identity::Id id = displayed_id(relay::relay_status_snapshot(app.relay_handle.status), app.local_id);
    ImGui::SetClipboardText(identity::format_id(id).c_str());
  }
  if (ImGui::MenuItem("Make a new password")) {
    std::string password = identity::new_password();
    app.session->with([&](net::SessionState& state) { state.password = std::move(password); });
  }
  if (ImGui::MenuItem("Disconnect", nullptr, false, disconnect_enabled(app.last_status))) {
    net::send_net_command(app.net_commands, {net::NetCommand::Disconnect{}});
  }
  ImGui::Separator();
  if (ImGui::MenuItem("Quit")) context.close();
}

void settings_menu(const net::SessionShared& session, bool& relay_window_open, bool& admin_window_open) {
  allow_input_checkbox("Let partners use my mouse and keyboard", session);
  if (ImGui::MenuItem("Internet relay…")) relay_window_open = true;
  if (ImGui::MenuItem("Admin screens (UAC)…")) admin_window_open = true;
}

void help_menu(bool& about_open, bool& guide_open) {
  if (ImGui::MenuItem("Quick start guide")) guide_open = true;
  if (ImGui::MenuItem("About TAVRO")) about_open = true;
}

}  // namespace tavro::ui
