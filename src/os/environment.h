#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tavro::os {

// The value of an environment variable; none when it is not set (an empty value is a value).
std::optional<std::string> env_var(const char* name);

// The temporary folder: TMPDIR when set and not empty, else /tmp.
std::filesystem::path temp_folder();

}  // namespace tavro::os
