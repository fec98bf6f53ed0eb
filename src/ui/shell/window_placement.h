#pragma once
// Where the window goes when it grows, decided apart from the window system: it stays where it
// is while the whole of it, its frame included, lies within the usable area of its display
// (the screen less the task bars); otherwise it moves as little as makes it lie within, and a
// window larger than the area keeps its top left corner (its title bar) inside.
#include <optional>

namespace tavro::ui {

// Screen pixels.
struct ScreenBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const ScreenBox&, const ScreenBox&) = default;
};

// The window manager's frame around the window's inner area.
struct FrameExtents {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// inner: the window's inner area at its new size where it is now. The new position of the
// inner area's top left corner, or none when the window stays where it is.
std::optional<ScreenPoint> position_within(const ScreenBox& inner, const FrameExtents& frame, const ScreenBox& usable);

}  // namespace tavro::ui
