#include "include_lines.h"

#include <algorithm>
#include <ranges>

namespace tavro::layers {
namespace {

// Drops blanks at the front and then the word; false when the text does not start with it.
bool consume(std::string_view& text, std::string_view word) {
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(" \t")));
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

}  // namespace

std::vector<QuotedInclude> folder_includes(std::string_view source) {
  std::vector<QuotedInclude> includes;
  int number = 0;
  for (const auto piece : std::views::split(source, '\n')) {
    std::string_view line(piece.begin(), piece.end());
    ++number;
    if (!consume(line, "#") || !consume(line, "include") || !consume(line, "\"")) continue;
    const std::string_view path = line.substr(0, line.find('"'));
    if (path.size() < line.size() && path.find('/') != std::string_view::npos)
      includes.push_back({number, std::string(path)});
  }
  return includes;
}

}  // namespace tavro::layers
