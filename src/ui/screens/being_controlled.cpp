#include "ui/screens/being_controlled.h"

#include <imgui.h>

#include <algorithm>

#include "ui/decide/palette.h"
#include "ui/widgets/allow_input_checkbox.h"
#include "ui/widgets/content_frame.h"
#include "ui/widgets/widgets.h"

namespace tavro::ui {
namespace {

constexpr float kCardMinHeight = 300.0f;
constexpr float kCardMargin = 16.0f;

void end_session_button(const std::optional<net::NetCommandSender>& net_commands) {
  FontScope strong(font(FontFace::Strong, 14));
  StyleColours text(ImGuiCol_Text, palette::kWhite);
  constexpr const char* kText = "End the session";
  float width = std::max(180.0f, ImGui::CalcTextSize(kText).x + ImGui::GetStyle().FramePadding.x * 2);
  if (tint_button(kText, palette::kRed, ImVec2(width, 34.0f), 6.0f)) {
    net::send_net_command(net_commands, {net::NetCommand::Disconnect{}});
  }
}

}  // namespace

void being_controlled_screen(const std::string& partner_text, const std::optional<net::NetCommandSender>& net_commands,
                             const net::SessionShared& session) {
  ImVec2 available = ImGui::GetContentRegionAvail();
  float width = std::max(1.0f, available.x - 2 * kCardMargin);
  float min_height = std::min(available.y - 2 * kCardMargin, kCardMinHeight);
  ContentFrame card({palette::kWhite, palette::kBorder, ImVec2(kCardMargin, kCardMargin), 10.0f});
  ImVec2 top = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, 0));
  TextWrapScope wrap(ImGui::GetCursorPosX() + width);
  label("Your screen is being shared", font(FontFace::Strong, 20), palette::kHeading);
  space(4);
  label("Partner " + partner_text + " can see this screen.", palette::kBodyText);
  label("Everything travels through a WireGuard-style tunnel that only you two can read.", palette::kCaption);
  space(12);
  {
    // The panel has no border of its own, which would leave the box's border unseen on the card.
    StyleColours border(ImGuiCol_Border, palette::kBorder);
    allow_input_checkbox("Let them use my mouse and keyboard", session);
  }
  space(12);
  end_session_button(net_commands);
  float used = ImGui::GetCursorScreenPos().y - top.y;
  if (used < min_height) ImGui::Dummy(ImVec2(width, min_height - used));
}

}  // namespace tavro::ui
