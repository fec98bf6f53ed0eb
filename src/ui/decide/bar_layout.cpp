#include "ui/decide/bar_layout.h"

#include <algorithm>
#include <string>

namespace tavro::ui {

BarLayout bar_layout(const BarText& first, const BarText& second, const BarRow& row) {
  float first_width = first.measure(first.text);
  float second_width = second.measure(second.text);
  float one_row_right = row.text_left + first_width + row.spacing + second_width;
  if (one_row_right + row.buttons_gap + row.buttons_width <= row.right) {
    return {false, {std::string(first.text), false}, {std::string(second.text), false}, one_row_right};
  }
  float room = std::max(0.0f, row.right - row.buttons_width - row.buttons_gap - row.text_left);
  FittedText first_fitted = fit_to_width(first.text, room, first.measure);
  FittedText second_fitted = fit_to_width(second.text, room, second.measure);
  float widest = std::max(first.measure(first_fitted.text), second.measure(second_fitted.text));
  return {true, std::move(first_fitted), std::move(second_fitted), row.text_left + widest};
}

}  // namespace tavro::ui
