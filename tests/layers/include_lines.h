#pragma once
// The includes of a source file that name a folder: #include "folder/...".
#include <string>
#include <string_view>
#include <vector>

namespace tavro::layers {

struct QuotedInclude {
  int line;  // from 1
  std::string path;
};

// Includes without a folder ("x.h", beside the file) and those in angle brackets are left out.
std::vector<QuotedInclude> folder_includes(std::string_view source);

}  // namespace tavro::layers
