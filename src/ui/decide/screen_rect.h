#pragma once
#include <imgui.h>

namespace tavro::ui {

// A rectangle of the window in points.
struct ScreenRect {
  ImVec2 min;
  ImVec2 max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  // The edges count as inside.
  bool contains(ImVec2 point) const {
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
  }
};

}  // namespace tavro::ui
