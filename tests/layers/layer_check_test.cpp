#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "include_lines.h"
#include "layer_table.h"

namespace tavro::layers {
namespace {

LayerTable parsed(std::string_view text) {
  auto table = parse_layer_table(text);
  EXPECT_TRUE(table.has_value()) << table.error();
  return table.value_or(LayerTable{});
}

TEST(LayerTable, IncludeVerdicts) {
  const LayerTable table = parsed(
      "low:\n"
      "mid: low\n"
      "ui: low\n"
      "ui/decide: low\n"
      "ui/shell: low ui/decide\n");
  struct Case {
    std::string path;
    std::string included;
    std::optional<std::string> fault;
  } cases[] = {
      {"mid/a.cpp", "low/b.h", std::nullopt},
      {"low/a.cpp", "mid/b.h", "low may not include mid"},
      {"low/a.cpp", "low/sub/b.h", std::nullopt},  // a subfolder without a row is its folder's
      {"low/sub/a.cpp", "mid/b.h", "low may not include mid"},
      {"ui/shell/a.cpp", "ui/decide/b.h", std::nullopt},
      {"ui/shell/deep/a.cpp", "ui/decide/b.h", std::nullopt},  // the longest row decides
      {"ui/decide/a.cpp", "ui/shell/b.h", "ui/decide may not include ui/shell"},
      {"ui/decide/a.cpp", "ui/b.h", "ui/decide may not include ui"},
      {"ui/a.cpp", "ui/decide/b.h", "ui may not include ui/decide"},
      {"ui/shellfish/a.cpp", "ui/decide/b.h", "ui may not include ui/decide"},  // whole names only
      {"ui/decide/a.cpp", "low/b.h", std::nullopt},
      {"lower/a.cpp", "low/b.h", "its folder has no row in the layer table"},
      {"a.cpp", "low/b.h", "its folder has no row in the layer table"},
      {"mid/a.cpp", "SDL2/SDL.h", "the included folder has no row in the layer table"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(include_fault(table, c.path, c.included), c.fault) << c.path << " " << c.included;
}

TEST(LayerTable, ParseErrors) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"low\n", "line 1: not \"room: room room ...\""},
      {"low:\nmid low: low\n", "line 2: not \"room: room room ...\""},
      {"low:\n: low\n", "line 2: not \"room: room room ...\""},
      {"low:\n\n# again\nlow: low\n", "line 4: a second row for low"},
      {"low:\nmid: lwo\n", "mid names lwo, which has no row"},
  };
  for (const auto& c : cases) {
    const auto table = parse_layer_table(c.text);
    EXPECT_EQ(table ? "" : table.error(), c.error) << c.text;
  }
}

TEST(LayerTable, CommentsAndEmptyRows) {
  const LayerTable table = parsed("# the lowest\nlow:   # includes nothing\r\n\nmid: low low\n");
  EXPECT_EQ(table, (LayerTable{{"low", {}}, {"mid", {"low"}}}));
}

TEST(IncludeLines, FolderIncludesOnly) {
  struct Case {
    std::string line;
    std::vector<std::string> paths;
  } cases[] = {
      {"#include \"net/a.h\"", {"net/a.h"}},
      {"  #  include   \"ui/decide/x.h\"  // why", {"ui/decide/x.h"}},
      {"#include <gtest/gtest.h>", {}},
      {"#include \"beside.h\"", {}},
      {"// #include \"net/a.h\"", {}},
      {"#include \"net/a.h", {}},
      {"#pragma once", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> paths;
    for (const auto& include : folder_includes(c.line)) paths.push_back(include.path);
    EXPECT_EQ(paths, c.paths) << c.line;
  }
}

TEST(IncludeLines, LineNumbersFromOne) {
  const auto includes = folder_includes("#pragma once\n\n#include \"a/b.h\"\n#include \"c/d.h\"");
  ASSERT_EQ(includes.size(), 2u);
  EXPECT_EQ(includes[0].line, 3);
  EXPECT_EQ(includes[1].line, 4);
}

// The program on a tree with one include upward and one downward names the first only.
TEST(LayerCheck, NamesThePlantedUpwardInclude) {
  const std::string command = std::string(TAVRO_LAYER_CHECK) + " " + TAVRO_LAYER_FIXTURE;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 256> buffer;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(output, "src/low/upward.cpp:2: low may not include mid (\"mid/allowed.h\")\n");
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// ui's rooms, lowest first: each includes every room below it and none above, and all four
// reach the same folders outside ui.
TEST(LayerCheck, UiRoomsInTheirOrder) {
  std::ifstream in(std::string(TAVRO_SOURCE_ROOT) + "/src/layers.txt");
  const LayerTable table = parsed(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::array<std::string, 4> rooms = {"ui/decide", "ui/shell", "ui/widgets", "ui/screens"};
  const auto outside_ui = [&](const std::string& room) {
    std::set<std::string> folders;
    for (const auto& name : table.at(room))
      if (name != "ui" && !name.starts_with("ui/")) folders.insert(name);
    return folders;
  };
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    EXPECT_EQ(outside_ui(rooms[i]), outside_ui(rooms[0])) << rooms[i];
    for (std::size_t j = 0; j < rooms.size(); ++j) {
      const std::string from = rooms[i] + "/a.cpp";
      const std::string to = rooms[j] + "/b.h";
      const bool allowed = j <= i;
      EXPECT_EQ(!include_fault(table, from, to).has_value(), allowed) << from << " -> " << to;
    }
  }
}

}  // namespace
}  // namespace tavro::layers
