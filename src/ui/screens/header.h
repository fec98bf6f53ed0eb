#pragma once
// The header of the home layout: the icon and the product's name on a blue gradient.
#include <imgui.h>

#include "ui/shell/gui_context.h"

namespace tavro::ui {

inline constexpr float kHeaderHeight = 70.0f;

// Draws over the whole rectangle of the current panel.
void header_panel_body(GuiContext& context);

// The program's icon as a texture, made on first use and kept as "tavro-icon".
ImTextureID app_icon_texture(GuiContext& context);

}  // namespace tavro::ui
