#include "ui/shell/window_placement.h"

#include <algorithm>

namespace tavro::ui {
namespace {

// The start of a span of that length moved into [area_start, area_start + area_length): past the
// far end it moves back, and the near end wins when the span is longer than the area.
int start_within(int start, int length, int area_start, int area_length) {
  int moved = std::min(start, area_start + area_length - length);
  return std::max(moved, area_start);
}

}  // namespace

std::optional<ScreenPoint> position_within(const ScreenBox& inner, const FrameExtents& frame, const ScreenBox& usable) {
  int outer_x = inner.x - frame.left;
  int outer_y = inner.y - frame.top;
  int outer_width = inner.width + frame.left + frame.right;
  int outer_height = inner.height + frame.top + frame.bottom;
  int x = start_within(outer_x, outer_width, usable.x, usable.width);
  int y = start_within(outer_y, outer_height, usable.y, usable.height);
  if (x == outer_x && y == outer_y) return std::nullopt;
  return ScreenPoint{x + frame.left, y + frame.top};
}

}  // namespace tavro::ui
