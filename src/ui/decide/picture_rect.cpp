#include "ui/decide/picture_rect.h"

#include <algorithm>

namespace tavro::ui {

ScreenRect picture_rect(const ScreenRect& panel, ImVec2 picture_size) {
  if (picture_size.x <= 0 || picture_size.y <= 0) return {panel.min, panel.min};
  float scale = std::min(panel.width() / picture_size.x, panel.height() / picture_size.y);
  ImVec2 size(picture_size.x * scale, picture_size.y * scale);
  ImVec2 min(panel.min.x + (panel.width() - size.x) * 0.5f, panel.min.y + (panel.height() - size.y) * 0.5f);
  return {min, ImVec2(min.x + size.x, min.y + size.y)};
}

}  // namespace tavro::ui
