#include "os/environment.h"

#include <cstdlib>

namespace tavro::os {

std::optional<std::string> env_var(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path temp_folder() {
  auto tmpdir = env_var("TMPDIR");
  if (tmpdir && !tmpdir->empty()) return *tmpdir;
  return "/tmp";
}

}  // namespace tavro::os
