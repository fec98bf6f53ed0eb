#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace tavro::os {

// The value of an environment variable; none when it is not set (an empty value is a value).
std::optional<std::string> env_var(const char* name);

// The temporary folder: TMPDIR when set and not empty, else /tmp.
std::filesystem::path temp_folder();

// The home folder of the account the process runs as, from the user database (not $HOME).
std::optional<std::filesystem::path> account_home();

}  // namespace tavro::os
