#include "ui/screens/home_screen.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "identity/id.h"
#include "identity/password.h"
#include "ui/decide/home_decisions.h"
#include "ui/decide/palette.h"
#include "ui/screens/app.h"
#include "ui/widgets/widgets.h"

namespace tavro::ui {
namespace {

constexpr float kColumnMinHeight = 300.0f;
constexpr float kConnectButtonHeight = 38.0f;

// A column: its content in a group as wide as the column, at least the minimum height high.
template <class Body>
void column(float width, Body&& body) {
  float min_height = std::min(ImGui::GetContentRegionAvail().y, kColumnMinHeight);
  ImVec2 top = ImGui::GetCursorScreenPos();
  GroupScope group;
  TextWrapScope wrap(ImGui::GetCursorPosX() + width);
  ItemWidthScope item_width(width);
  body();
  float used = ImGui::GetCursorScreenPos().y - top.y;
  if (used < min_height) ImGui::Dummy(ImVec2(width, min_height - used));
}

// An item placed so that its height h sits centred on a row of the given height.
void centre_next_in_row(float row_top, float row_height, float height) {
  ImGui::SetCursorPosY(row_top + (row_height - height) * 0.5f);
}

// The next line starts below the row, whichever of its items reached lowest.
void end_row(float row_top, float row_height) {
  ImGui::SetCursorPosY(row_top + row_height + ImGui::GetStyle().ItemSpacing.y);
}

void write_failed(const net::SessionShared& session, std::string text) {
  session->with([&](net::SessionState& state) { state.status = {net::SessionStatus::Failed{std::move(text)}}; });
}

}  // namespace

void two_column_layout(App& app, GuiContext& context, bool connecting) {
  float spacing = ImGui::GetStyle().ItemSpacing.x;
  float width = (ImGui::GetContentRegionAvail().x - spacing) * 0.5f;
  float left = ImGui::GetCursorPosX();
  float top = ImGui::GetCursorPosY();
  column(width, [&] { allow_remote_control_column(app); });
  ImGui::SetCursorPos(ImVec2(left + width + spacing, top));
  column(width, [&] { control_remote_column(app, context, connecting); });
}

void allow_remote_control_column(App& app) {
  std::string password = app.session->with([](const net::SessionState& state) { return state.password; });
  label("Allow remote control", font(FontFace::Strong, 17), palette::kAccent);
  label("Give this ID and password to the person who will connect to you.", palette::kCaption);
  space(10);
  label("Your ID", palette::kCaption);
  id_row(app);
  space(6);
  label("Password", palette::kCaption);
  password_row(password, app.session);
  space(20);
  if (link("Quick start guide", font(TextStyle::Small))) app.guide_open = true;
}

void id_row(App& app) {
  ImFont* id_font = font(FontFace::Strong, 28);
  float top = ImGui::GetCursorPosY();
  float row_height = std::max(id_font->FontSize, ImGui::GetFrameHeight());
  centre_next_in_row(top, row_height, id_font->FontSize);
  identity::Id id = displayed_id(relay::relay_status_snapshot(app.relay_handle.status), app.local_id);
  label(identity::format_id(id), id_font, palette::kHeading);
  ImGui::SameLine();
  centre_next_in_row(top, row_height, ImGui::GetFrameHeight());
  if (ImGui::Button("Copy")) {
    identity::Id now = displayed_id(relay::relay_status_snapshot(app.relay_handle.status), app.local_id);
    ImGui::SetClipboardText(identity::format_id(now).c_str());
  }
  hover_text("Copy your ID");
  end_row(top, row_height);
}

void password_row(const std::string& password, const net::SessionShared& session) {
  ImFont* password_font = font(FontFace::StrongMonospace, 24);
  float top = ImGui::GetCursorPosY();
  float row_height = std::max(password_font->FontSize, ImGui::GetFrameHeight());
  centre_next_in_row(top, row_height, password_font->FontSize);
  label(password, password_font, palette::kHeading);
  ImGui::SameLine();
  centre_next_in_row(top, row_height, ImGui::GetFrameHeight());
  if (ImGui::Button("⟳ New")) {
    std::string fresh = identity::new_password();
    session->with([&](net::SessionState& state) { state.password = std::move(fresh); });
  }
  hover_text("Make a new password");
  end_row(top, row_height);
}

void control_remote_column(App& app, GuiContext& context, bool connecting) {
  label("Control a remote computer", font(FontFace::Strong, 17), palette::kAccent);
  label("Type your partner's ID and password.", palette::kCaption);
  space(10);
  float field_width = ImGui::GetContentRegionAvail().x;
  bool submit = false;
  {
    ItemWidthScope item_width(field_width);
    label("Partner ID", palette::kCaption);
    {
      TextBoxFrame frame;
      FontScope heading(font(TextStyle::Heading));
      ImGui::InputTextWithHint("##partner-id", "123 456 789", &app.partner_id_input);
      submit |= submitted_by_enter();
    }
    space(4);
    label("Password", palette::kCaption);
    {
      TextBoxFrame frame;
      ImGui::InputText("##partner-password", &app.partner_password_input, ImGuiInputTextFlags_Password);
      submit |= submitted_by_enter();
    }
  }
  space(12);

  bool clicked = false;
  {
    FontScope strong(font(FontFace::Strong, 16));
    StyleColours text(ImGuiCol_Text, palette::kWhite);
    // Disabled, the grey fill stays as it is instead of fading.
    StyleVars opaque;
    opaque.push(ImGuiStyleVar_DisabledAlpha, 1.0f);
    DisabledScope disabled(connecting);
    clicked =
        tint_button(connecting ? "Connecting…###connect" : "Connect###connect",
                    connecting ? palette::kCaption : palette::kAccent, ImVec2(field_width, kConnectButtonHeight), 6.0f);
  }
  if (connecting) cancel_connect_button(app.net_commands, context);

  ConnectDecision decision =
      decide_connect(connecting, clicked || submit, app.partner_id_input, app.partner_password_input);
  if (auto* refused = std::get_if<ConnectRefused>(&decision)) write_failed(app.session, refused->text);
  if (auto* send = std::get_if<ConnectSend>(&decision)) net::send_net_command(app.net_commands, connect_command(*send));
}

void cancel_connect_button(const std::optional<net::NetCommandSender>& net_commands, GuiContext& context) {
  float top = ImGui::GetCursorPosY();
  spinner(context);
  ImGui::SameLine();
  centre_next_in_row(top, ImGui::GetFrameHeight(), ImGui::GetTextLineHeight());
  if (link("Cancel", font(TextStyle::Body))) net::send_net_command(net_commands, {net::NetCommand::Disconnect{}});
}

}  // namespace tavro::ui
