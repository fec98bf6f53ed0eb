#include "ui/widgets/theme.h"

#include <initializer_list>

namespace tavro::ui {
namespace {

// The light theme's widget fills are translucent; every colour here is opaque, so they are
// taken as they show over the white window ground.
ImVec4 over_white(ImVec4 colour) {
  float a = colour.w;
  return ImVec4(colour.x * a + (1 - a), colour.y * a + (1 - a), colour.z * a + (1 - a), 1.0f);
}

}  // namespace

void apply_theme() {
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  ImVec4* colours = style.Colors;
  for (ImGuiCol item : {ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive, ImGuiCol_Button, ImGuiCol_ButtonHovered,
                        ImGuiCol_ButtonActive, ImGuiCol_Header, ImGuiCol_HeaderHovered, ImGuiCol_HeaderActive}) {
    colours[item] = over_white(colours[item]);
  }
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
