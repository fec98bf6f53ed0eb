#include "ui/decide/window_spots.h"

#include <algorithm>
#include <cmath>

namespace tavro::ui {

float opening_centre_x(float viewport_left, float viewport_width, float width, std::optional<float> other_centre_x) {
  float centre = viewport_left + viewport_width / 2;
  // The other one elsewhere (beside, or where the user dragged it) hides nothing of this spot.
  if (!other_centre_x || std::abs(*other_centre_x - centre) >= kBesideStep / 2) return centre;
  // Beside it, but not beyond the window's right edge (nor, on a window too narrow, its left).
  float beside = std::min(centre + kBesideStep, viewport_left + viewport_width - width / 2);
  return std::max(beside, viewport_left + width / 2);
}

float top_within(float top, float height, float area_top, float area_bottom) {
  if (top + height <= area_bottom) return top;
  return std::max(area_top, area_bottom - height);
}

}  // namespace tavro::ui
