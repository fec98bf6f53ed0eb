#pragma once
// Checks every #include "folder/..." of the .h and .cpp files under root/src against the layer
// table in root/src/layers.txt.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace tavro::layers {

inline constexpr char kLayerTableFile[] = "src/layers.txt";

// One line a fault, in file order: "src/base/log.cpp:7: base may not include net ("net/x.h")".
// An error when the table cannot be read.
std::expected<std::vector<std::string>, std::string> layer_faults(const std::filesystem::path& root);

}  // namespace tavro::layers
