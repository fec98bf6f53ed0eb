#include "ui/theme.h"

namespace tavro::ui {

void apply_theme() {
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  ImVec4* colours = style.Colors;
  colours[ImGuiCol_WindowBg] = rgb_vec(palette::kWhite);
  colours[ImGuiCol_PopupBg] = rgb_vec(palette::kWhite);
  colours[ImGuiCol_ChildBg] = rgb_vec(palette::kPanel);
  colours[ImGuiCol_TextSelectedBg] = rgb_vec(palette::kAccent);
  colours[ImGuiCol_FrameBg] = rgb_vec(palette::kTextBox);
  colours[ImGuiCol_Border] = rgb_vec(palette::kBorder);
  colours[ImGuiCol_Text] = rgb_vec(palette::kBodyText);
  style.FrameBorderSize = 1.0f;
}

}  // namespace tavro::ui
