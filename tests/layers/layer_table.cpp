#include "layer_table.h"

#include <ranges>
#include <sstream>

namespace tavro::layers {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::set<std::string> words_of(std::string_view text) {
  std::set<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

bool is_within(std::string_view folder, std::string_view room) {
  return folder == room || (folder.starts_with(room) && folder.size() > room.size() && folder[room.size()] == '/');
}

}  // namespace

std::expected<LayerTable, std::string> parse_layer_table(std::string_view text) {
  LayerTable table;
  int number = 0;
  for (const auto piece : std::views::split(text, '\n')) {
    std::string_view line(piece.begin(), piece.end());
    ++number;
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const auto colon = line.find(':');
    const std::string room(trimmed(line.substr(0, colon)));
    if (colon == std::string_view::npos || room.empty() || room.find_first_of(" \t") != std::string::npos)
      return std::unexpected("line " + std::to_string(number) + ": not \"room: room room ...\"");
    if (!table.emplace(room, words_of(line.substr(colon + 1))).second)
      return std::unexpected("line " + std::to_string(number) + ": a second row for " + room);
  }
  for (const auto& [room, below] : table)
    for (const auto& name : below)
      if (!table.contains(name)) return std::unexpected(room + " names " + name + ", which has no row");
  return table;
}

std::string room_of(const LayerTable& table, std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view folder = path.substr(0, slash);
  std::string room;
  for (const auto& [name, below] : table)
    if (name.size() > room.size() && is_within(folder, name)) room = name;
  return room;
}

std::optional<std::string> include_fault(const LayerTable& table, std::string_view path, std::string_view included) {
  const std::string from = room_of(table, path);
  const std::string to = room_of(table, included);
  if (from.empty()) return "its folder has no row in the layer table";
  if (to.empty()) return "the included folder has no row in the layer table";
  if (from == to || table.find(from)->second.contains(to)) return std::nullopt;
  return from + " may not include " + to;
}

}  // namespace tavro::layers
