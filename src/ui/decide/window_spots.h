#pragma once
// Where the About window and the quick start guide open, decided apart from the toolkit: at
// the top centre of the window, or beside that spot while the other of the two shows there, so
// that neither opens over the other. Beside, not below: the guide is nearly as tall as the
// window's home size. And no window of TAVRO's reaches below the bottom of TAVRO's window.
#include <optional>

namespace tavro::ui {

// How far right of the centre a window opens beside the other.
inline constexpr float kBesideStep = 120.0f;

// The centre of the opening window's top edge along the window, given its width and the centre
// of the other window's top edge while that one shows.
float opening_centre_x(float viewport_left, float viewport_width, float width, std::optional<float> other_centre_x);

// The top of a window of that height that reaches below the bottom of the area: moved up as
// far as keeps it whole inside, but never above the area's top; any other window keeps its top.
float top_within(float top, float height, float area_top, float area_bottom);

}  // namespace tavro::ui
