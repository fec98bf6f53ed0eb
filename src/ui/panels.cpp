#include "ui/panels.h"

#include <algorithm>

namespace tavro::ui {
namespace {

float outer_height(float content_height, const PanelFrame& frame) {
  return content_height + 2 * frame.margin.y + (frame.border ? 2.0f : 0.0f);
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
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, frame.margin);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.border ? 1.0f : 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, frame.fill.value_or(0));
  ImGui::PushStyleColor(ImGuiCol_Border, frame.border.value_or(0));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                           ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;
  if (!frame.fill) flags |= ImGuiWindowFlags_NoBackground;
  ImGui::Begin(id, nullptr, flags);
  return PanelScope(4, 2);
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

PanelScope central_panel(PanelArea& area, const char* id, const PanelFrame& frame) {
  return begin_panel(id, area.min, area.max, frame);
}

}  // namespace tavro::ui
