#pragma once
// The layer table: for each folder of src/ (and each subfolder with a row of its own, a room),
// the rooms its files may include besides their own.
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tavro::layers {

using LayerTable = std::map<std::string, std::set<std::string>, std::less<>>;

// Lines "room: room room ..."; '#' starts a comment. Every room named after a colon must have a
// row of its own, so that a misspelt name is an error rather than a rule that never applies.
std::expected<LayerTable, std::string> parse_layer_table(std::string_view text);

// The room of a file given by its path under src/ ("ui/decide/fit.h"): the longest row that is
// the file's folder or one of that folder's parents. Empty when no row is.
std::string room_of(const LayerTable& table, std::string_view path);

// What is wrong with the file at path including the header included (both under src/), as
// "base may not include net"; nothing when the table allows it.
std::optional<std::string> include_fault(const LayerTable& table, std::string_view path, std::string_view included);

}  // namespace tavro::layers
