#include "layer_tree.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "include_lines.h"
#include "layer_table.h"

namespace tavro::layers {
namespace {

std::optional<std::string> read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sources under src/ as paths relative to it, sorted so that the report is stable.
std::vector<std::string> source_files(const std::filesystem::path& src) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
      files.push_back(entry.path().lexically_relative(src).generic_string());
  }
  std::ranges::sort(files);
  return files;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> layer_faults(const std::filesystem::path& root) {
  const auto table_text = read_whole(root / kLayerTableFile);
  if (!table_text) return std::unexpected((root / kLayerTableFile).string() + ": cannot be read");
  const auto table = parse_layer_table(*table_text);
  if (!table) return std::unexpected((root / kLayerTableFile).string() + ": " + table.error());

  std::vector<std::string> faults;
  for (const auto& file : source_files(root / "src")) {
    const std::string shown = "src/" + file;
    if (room_of(*table, file).empty()) {
      faults.push_back(shown + ": its folder has no row in the layer table");
      continue;
    }
    const auto source = read_whole(root / "src" / file);
    if (!source) {
      faults.push_back(shown + ": cannot be read");
      continue;
    }
    for (const auto& include : folder_includes(*source))
      if (const auto fault = include_fault(*table, file, include.path))
        faults.push_back(shown + ":" + std::to_string(include.line) + ": " + *fault + " (\"" + include.path + "\")");
  }
  return faults;
}

}  // namespace tavro::layers
