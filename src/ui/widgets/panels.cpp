#include "ui/widgets/panels.h"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/widgets/widgets.h"

namespace tavro::ui {
namespace {

float outer_height(float content_height, const PanelFrame& frame) {
  return content_height + 2 * frame.margin.y + (frame.border ? 2.0f : 0.0f);
}

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing;

// The frame's style, in force only while the panel's window begins: Begin takes its padding,
// border and fill from it, and every widget, menu and tooltip inside then has the theme's own.
class FrameStyle {
 public:
  explicit FrameStyle(const PanelFrame& frame) {
    vars_.push(ImGuiStyleVar_WindowPadding, frame.margin)
        .push(ImGuiStyleVar_WindowRounding, 0.0f)
        .push(ImGuiStyleVar_WindowBorderSize, frame.border ? 1.0f : 0.0f)
        .push(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    // A menu bar is as high as its items with their frame padding.
    if (frame.menu_bar) {
      vars_.push(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, frame.margin.y));
    }
    // The frame's colours are the toolkit's already.
    ImGui::PushStyleColor(ImGuiCol_WindowBg, frame.fill.value_or(0));
    ImGui::PushStyleColor(ImGuiCol_MenuBarBg, frame.fill.value_or(0));
    ImGui::PushStyleColor(ImGuiCol_Border, frame.border.value_or(0));
  }
  FrameStyle(const FrameStyle&) = delete;
  FrameStyle& operator=(const FrameStyle&) = delete;
  ~FrameStyle() { ImGui::PopStyleColor(kColours); }

 private:
  static constexpr int kColours = 3;
  StyleVars vars_;
};

}  // namespace

PanelArea::PanelArea() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  min = viewport->Pos;
  max = ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y);
}

PanelScope begin_panel(const char* id, ImVec2 min, ImVec2 max, const PanelFrame& frame) {
  ImGui::SetNextWindowPos(min);
  ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y));
  ImGuiWindowFlags flags = kPanelFlags;
  if (!frame.fill) flags |= ImGuiWindowFlags_NoBackground;
  if (frame.menu_bar) flags |= ImGuiWindowFlags_MenuBar;
  {
    FrameStyle style(frame);
    ImGui::Begin(id, nullptr, flags);
  }
  // A panel that appears after a floating window would otherwise be drawn over it.
  if (ImGui::IsWindowAppearing()) ImGui::BringWindowToDisplayBack(ImGui::GetCurrentWindow());
  return PanelScope();
}

PanelScope begin_floating_area(const char* id, const PanelFrame& frame) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y), ImGuiCond_Always,
                          ImVec2(0.5f, 0.0f));
  {
    FrameStyle style(frame);
    ImGui::Begin(id, nullptr, kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoBackground);
  }
  return PanelScope();
}

PanelScope::~PanelScope() { ImGui::End(); }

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
