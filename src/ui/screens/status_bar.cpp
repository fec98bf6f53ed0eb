#include "ui/screens/status_bar.h"

#include <imgui.h>

#include <algorithm>

#include "ui/decide/palette.h"
#include "ui/decide/status_bar_layout.h"
#include "ui/shell/drawable_text.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/widgets.h"

namespace tavro::ui {

float status_bar_row_height() { return std::max(10.0f, ImGui::GetTextLineHeight()); }

void status_bar_body(const ColouredText& status_line, const relay::RelayStatus& relay, bool& relay_window_open) {
  float row_height = status_bar_row_height();
  status_dot(status_line.colour, row_height);
  ImGui::SameLine();
  // The failure texts come from the session thread, which words what partners send.
  std::string text = drawable_outside_text(status_line.text);
  ColouredText indicator = relay_status_dot(relay);
  StatusBarRow row{ImGui::GetCursorPosX(), ImGui::GetWindowContentRegionMax().x, ImGui::GetStyle().ItemSpacing.x,
                   text_width(indicator.text)};
  StatusBarLayout layout = status_bar_layout(text, row, text_width);
  label(layout.status_text.text, palette::kBodyText);
  if (layout.status_text.cut) hover_text(text);
  relay_status_indicator(indicator, layout.indicator_left, relay_window_open);
}

void relay_status_indicator(const ColouredText& indicator, float left, bool& relay_window_open) {
  ImGui::SameLine(left);
  ImVec2 at = ImGui::GetCursorScreenPos();
  if (ImGui::InvisibleButton("relay-indicator", ImVec2(text_width(indicator.text), ImGui::GetTextLineHeight()))) {
    relay_window_open = true;
  }
  hover_text("Internet relay settings");
  ImGui::GetWindowDrawList()->AddText(at, rgb(indicator.colour), indicator.text.c_str());
}

}  // namespace tavro::ui
