#include "os/environment.h"

#include <cstdlib>

namespace tavro::os {

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace tavro::os
