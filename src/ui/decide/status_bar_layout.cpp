#include "ui/decide/status_bar_layout.h"

#include <algorithm>

namespace tavro::ui {

StatusBarLayout status_bar_layout(std::string_view status_text, const StatusBarRow& row, const TextMeasure& measure) {
  // On a row too narrow for both, the indicator follows the shortest cut form of the status
  // line instead of lying over it.
  float least_text = measure(kCutMark);
  float indicator_left = std::max(row.right - row.indicator_width, row.text_left + least_text + row.spacing);
  return {fit_to_width(status_text, indicator_left - row.spacing - row.text_left, measure), indicator_left};
}

}  // namespace tavro::ui
