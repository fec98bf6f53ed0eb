#pragma once
#include <optional>
#include <string>

namespace tavro::os {

// The value of an environment variable; none when it is not set (an empty value is a value).
std::optional<std::string> env_var(const char* name);

}  // namespace tavro::os
