#include "ui/remote_view.h"

#include <imgui.h>

#include <algorithm>

#include "ui/app.h"

namespace tavro::ui {

// The picture as large as the panel allows, undistorted and centred; no input yet.
void remote_view(App& app, GuiContext&) {
  if (!app.remote_texture || app.picture_size.x <= 0 || app.picture_size.y <= 0) return;
  ImVec2 panel = ImGui::GetContentRegionAvail();
  float scale = std::min(panel.x / app.picture_size.x, panel.y / app.picture_size.y);
  ImVec2 size(app.picture_size.x * scale, app.picture_size.y * scale);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 min(at.x + (panel.x - size.x) * 0.5f, at.y + (panel.y - size.y) * 0.5f);
  ImGui::GetWindowDrawList()->AddImage(*app.remote_texture, min, ImVec2(min.x + size.x, min.y + size.y));
}

}  // namespace tavro::ui
