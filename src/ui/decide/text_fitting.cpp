#include "ui/decide/text_fitting.h"

#include <cstddef>
#include <optional>

namespace tavro::ui {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The byte offsets at which a character ends, in order (the text's length last).
std::vector<std::size_t> character_ends(std::string_view text) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i == text.size() || starts_character(text[i])) ends.push_back(i);
  }
  return ends;
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string cut_form(std::string_view text, std::size_t end) {
  std::string cut(without_trailing_blanks(text.substr(0, end)));
  return cut += kCutMark;
}

// The word as the beginning of a new line; when it is wider than a line on its own, the pieces
// of it that fill lines go to lines first (at least one character each).
std::string start_line(std::string_view word, float width, const TextMeasure& measure,
                       std::vector<std::string>& lines) {
  while (measure(word) > width) {
    std::size_t end = 0;
    for (std::size_t next : character_ends(word)) {
      if (end != 0 && measure(word.substr(0, next)) > width) break;
      end = next;
    }
    if (end == word.size()) break;
    lines.emplace_back(word.substr(0, end));
    word.remove_prefix(end);
  }
  return std::string(word);
}

void wrap_paragraph(std::string_view paragraph, float width, const TextMeasure& measure,
                    std::vector<std::string>& lines) {
  std::optional<std::string> line;
  std::size_t at = 0;
  while (true) {
    std::size_t blank = paragraph.find(' ', at);
    std::string_view word = paragraph.substr(at, blank == std::string_view::npos ? std::string_view::npos : blank - at);
    if (line) {
      std::string longer = *line + ' ';
      longer += word;
      if (measure(longer) <= width) {
        line = std::move(longer);
      } else {
        lines.emplace_back(without_trailing_blanks(*line));
        line.reset();
        // The blank at the break is dropped; a word starts the next line.
        if (!word.empty()) line = start_line(word, width, measure, lines);
      }
    } else {
      line = start_line(word, width, measure, lines);
    }
    if (blank == std::string_view::npos) break;
    at = blank + 1;
  }
  if (line) lines.emplace_back(without_trailing_blanks(*line));
}

}  // namespace

FittedText fit_to_width(std::string_view text, float width, const TextMeasure& measure) {
  if (measure(text) <= width) return {std::string(text), false};
  // The cut form only grows with the part kept, so the longest that fits is found by halving.
  std::vector<std::size_t> ends = character_ends(text);
  std::size_t low = 0, high = ends.size();  // ends[0, low) fit; ends[high, ...) do not
  while (low < high) {
    std::size_t middle = (low + high) / 2;
    if (measure(cut_form(text, ends[middle])) <= width) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return {cut_form(text, low == 0 ? 0 : ends[low - 1]), true};
}

std::vector<std::string> wrap_at_blanks(std::string_view text, float width, const TextMeasure& measure) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (true) {
    std::size_t feed = text.find('\n', at);
    std::vector<std::string> paragraph_lines;
    wrap_paragraph(text.substr(at, feed == std::string_view::npos ? std::string_view::npos : feed - at), width, measure,
                   paragraph_lines);
    lines.insert(lines.end(), paragraph_lines.begin(), paragraph_lines.end());
    if (feed == std::string_view::npos) break;
    at = feed + 1;
  }
  return lines;
}

}  // namespace tavro::ui
