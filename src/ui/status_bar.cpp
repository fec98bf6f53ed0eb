#include "ui/status_bar.h"

#include <imgui.h>

#include <algorithm>

#include "ui/drawable_text.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace tavro::ui {

float status_bar_row_height() { return std::max(10.0f, ImGui::GetTextLineHeight()); }

void status_bar_body(const ColouredText& status_line, const relay::RelayStatus& relay, bool& relay_window_open) {
  float row_height = status_bar_row_height();
  status_dot(status_line.colour, row_height);
  ImGui::SameLine();
  // The failure texts come from the session thread, which words what partners send.
  label(drawable_outside_text(status_line.text), palette::kBodyText);
  relay_status_indicator(relay, relay_window_open);
}

void relay_status_indicator(const relay::RelayStatus& relay, bool& relay_window_open) {
  ColouredText indicator = relay_status_dot(relay);
  float width = ImGui::CalcTextSize(indicator.text.c_str()).x;
  float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - width));
  ImVec2 at = ImGui::GetCursorScreenPos();
  if (ImGui::InvisibleButton("relay-indicator", ImVec2(width, ImGui::GetTextLineHeight()))) relay_window_open = true;
  hover_text("Internet relay settings");
  ImGui::GetWindowDrawList()->AddText(at, rgb(indicator.colour), indicator.text.c_str());
}

}  // namespace tavro::ui
