#pragma once
// Where the partner's picture shows in the remote view's panel.
#include <imgui.h>

#include "ui/decide/screen_rect.h"

namespace tavro::ui {

// Where a picture of that size shows in the panel: as large as it allows, undistorted, centred.
ScreenRect picture_rect(const ScreenRect& panel, ImVec2 picture_size);

}  // namespace tavro::ui
