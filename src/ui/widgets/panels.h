#pragma once
// Panels along the window's edges and in its middle, each an undecorated ImGui window
// inside the rectangle the panels before it left over. Panels lie below every other window.
#include <imgui.h>

#include <optional>

namespace tavro::ui {

struct PanelFrame {
  std::optional<ImU32> fill;    // none: nothing painted
  std::optional<ImU32> border;  // 1 point
  ImVec2 margin{0, 0};          // left and right, top and bottom
  bool menu_bar = false;        // the panel holds a menu bar, which takes its content's place
};

class PanelArea {
 public:
  // The whole window.
  PanelArea();
  ImVec2 min;
  ImVec2 max;
};

// Ends the panel's window when it goes out of scope.
class [[nodiscard]] PanelScope {
 public:
  PanelScope(const PanelScope&) = delete;
  PanelScope& operator=(const PanelScope&) = delete;
  ~PanelScope();

 private:
  friend PanelScope begin_panel(const char*, ImVec2, ImVec2, const PanelFrame&);
  friend PanelScope begin_floating_area(const char*, const PanelFrame&);
  PanelScope() = default;
};

// A strip along the top or bottom whose content is content_height high; takes it from area.
PanelScope top_panel(PanelArea& area, const char* id, float content_height, const PanelFrame& frame);
PanelScope bottom_panel(PanelArea& area, const char* id, float content_height, const PanelFrame& frame);
// A strip along the right edge, width points wide including its frame.
PanelScope right_panel(PanelArea& area, const char* id, float width, const PanelFrame& frame);
// Everything that is left.
PanelScope central_panel(PanelArea& area, const char* id, const PanelFrame& frame);

// An area at the top centre of the window, above every panel, sized by its content; its
// frame is drawn by the content (the area itself paints nothing and has no margin).
PanelScope begin_floating_area(const char* id, const PanelFrame& frame);

}  // namespace tavro::ui
