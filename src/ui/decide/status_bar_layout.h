#pragma once
// Where the status bar's two texts go along its row, decided apart from the drawing: the relay
// indicator at the right edge, and the status line in what is left before it, cut with "…"
// when it is longer.
#include <string>
#include <string_view>

#include "ui/decide/text_fitting.h"

namespace tavro::ui {

struct StatusBarRow {
  float text_left;        // where the status line starts, after its dot
  float right;            // the row's right edge
  float spacing;          // the least room between two items
  float indicator_width;  // the relay indicator's text
};

struct StatusBarLayout {
  FittedText status_text;  // as drawn; cut: its whole text is the hover text
  float indicator_left;
  friend bool operator==(const StatusBarLayout&, const StatusBarLayout&) = default;
};

StatusBarLayout status_bar_layout(std::string_view status_text, const StatusBarRow& row, const TextMeasure& measure);

}  // namespace tavro::ui
