#pragma once
// Where a session bar's two texts go, decided apart from the drawing: side by side before the
// buttons when the row holds them all, else the second below the first, both before the
// buttons, so that the bar keeps every text whole in a narrow window. A text is cut with "…"
// only where even a line of its own before the buttons is too narrow for it.
#include <string_view>

#include "ui/decide/text_fitting.h"

namespace tavro::ui {

struct BarText {
  std::string_view text;
  TextMeasure measure;  // in the font the text is drawn in
};

// Along the bar's content, from its left edge.
struct BarRow {
  float text_left;      // where the first text starts, after the dot
  float right;          // the farthest the buttons may reach
  float spacing;        // between the two texts side by side
  float buttons_gap;    // between the texts and the first button
  float buttons_width;  // all the buttons with the room between them
};

struct BarLayout {
  bool two_lines = false;  // the second text below the first
  FittedText first;        // as drawn; cut: its whole text is the hover text
  FittedText second;
  float texts_right = 0;  // where the texts end; the buttons begin buttons_gap after it
  friend bool operator==(const BarLayout&, const BarLayout&) = default;
};

BarLayout bar_layout(const BarText& first, const BarText& second, const BarRow& row);

}  // namespace tavro::ui
