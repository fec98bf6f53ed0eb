#include "ui/panels.h"

#include <imgui_internal.h>

#include <algorithm>

namespace tavro::ui {
namespace {

float outer_height(float content_height, const PanelFrame& frame) {
  return content_height + 2 * frame.margin.y + (frame.border ? 2.0f : 0.0f);
}

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing;

// Pushes the frame's style; returns the number of style variables and colours pushed.
std::pair<int, int> push_frame_style(const PanelFrame& frame) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, frame.margin);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.border ? 1.0f : 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  int vars = 4;
  // A menu bar is as high as its items with their frame padding.
  if (frame.menu_bar) {
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, frame.margin.y));
    ++vars;
  }
  ImGui::PushStyleColor(ImGuiCol_WindowBg, frame.fill.value_or(0));
  ImGui::PushStyleColor(ImGuiCol_MenuBarBg, frame.fill.value_or(0));
  ImGui::PushStyleColor(ImGuiCol_Border, frame.border.value_or(0));
  return {vars, 3};
}

}  // namespace

PanelArea::PanelArea() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  min = viewport->Pos;
  max = ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y);
}

PanelScope begin_panel(const char* id, ImVec2 min, ImVec2 max, const PanelFrame& frame) {
  ImGui::SetNextWindowPos(min);
  ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y));
  auto [vars, colours] = push_frame_style(frame);
  ImGuiWindowFlags flags = kPanelFlags;
  if (!frame.fill) flags |= ImGuiWindowFlags_NoBackground;
  if (frame.menu_bar) flags |= ImGuiWindowFlags_MenuBar;
  ImGui::Begin(id, nullptr, flags);
  // A panel that appears after a floating window would otherwise be drawn over it.
  if (ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
  return PanelScope(vars, colours);
}

PanelScope begin_floating_area(const char* id, const PanelFrame& frame) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y), ImGuiCond_Always,
                          ImVec2(0.5f, 0.0f));
  auto [vars, colours] = push_frame_style(frame);
  ImGui::Begin(id, nullptr, kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground);
  return PanelScope(vars, colours);
}

PanelScope::~PanelScope() {
  if (style_vars_ == 0) return;
  ImGui::End();
  ImGui::PopStyleColor(style_colours_);
  ImGui::PopStyleVar(style_vars_);
}

PanelScope top_panel(PanelArea& area, const char* id, float content_height, const PanelFrame& frame) {
  ImVec2 min = area.min;
  ImVec2 max(area.max.x, std::min(area.max.y, area.min.y + outer_height(content_height, frame)));
  area.min.y = max.y;
  return begin_panel(id, min, max, frame);
}

PanelScope bottom_panel(PanelArea& area, const char* id, float content_height, const PanelFrame& frame) {
  ImVec2 min(area.min.x, std::max(area.min.y, area.max.y - outer_height(content_height, frame)));
  ImVec2 max = area.max;
  area.max.y = min.y;
  return begin_panel(id, min, max, frame);
}

PanelScope right_panel(PanelArea& area, const char* id, float width, const PanelFrame& frame) {
  ImVec2 min(std::max(area.min.x, area.max.x - width), area.min.y);
  ImVec2 max = area.max;
  area.max.x = min.x;
  return begin_panel(id, min, max, frame);
}

PanelScope central_panel(PanelArea& area, const char* id, const PanelFrame& frame) {
  return begin_panel(id, area.min, area.max, frame);
}

}  // namespace tavro::ui
