#include "helper/program_folder.h"

#include "helper/constants.h"
#include "os/environment.h"

namespace tavro::helper {

std::filesystem::path program_dir() {
  auto location = os::env_var(kProgramFilesVariable);
  std::filesystem::path base = location && !location->empty() ? std::filesystem::path(*location) : kDefaultProgramFiles;
  return base / kProgramFolderName;
}

std::filesystem::path installed_copy_path() { return program_dir() / kInstalledCopyName; }

bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error_a, error_b;
  auto canonical_a = std::filesystem::canonical(a, error_a);
  auto canonical_b = std::filesystem::canonical(b, error_b);
  if (error_a || error_b) return false;
  return canonical_a == canonical_b;
}

}  // namespace tavro::helper
