#pragma once
#include <imgui.h>

#include <cstdint>

#include "ui/decide/palette.h"

namespace tavro::ui {

// An opaque colour written 0xRRGGBB.
constexpr ImU32 rgb(std::uint32_t hex) { return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, 0xFF); }
inline ImVec4 rgb_vec(std::uint32_t hex) { return ImGui::ColorConvertU32ToFloat4(rgb(hex)); }

// The light theme with the window, selection, sunken-area and border colours of the palette.
void apply_theme();

}  // namespace tavro::ui
