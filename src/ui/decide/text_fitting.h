#pragma once
// Texts fitted to a width, decided apart from the toolkit: a text cut with "…" where it must
// be, and a text broken into lines at its blanks only (the toolkit also breaks after
// punctuation, which puts a closing quote at the start of a line). The width of a piece of
// text comes from the caller.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::ui {

using TextMeasure = std::function<float(std::string_view)>;

// What ends a cut text.
inline constexpr std::string_view kCutMark = "…";

struct FittedText {
  std::string text;
  bool cut = false;
  friend bool operator==(const FittedText&, const FittedText&) = default;
};

// The whole text when it fits; else its longest beginning, blanks at its end dropped, with "…"
// after it that fits (only "…" when nothing more does).
FittedText fit_to_width(std::string_view text, float width, const TextMeasure& measure);

// The lines of the text at that width: broken at line feeds, and at blanks, which are dropped
// at a break; a word wider than a line on its own is broken between its characters.
std::vector<std::string> wrap_at_blanks(std::string_view text, float width, const TextMeasure& measure);

}  // namespace tavro::ui
