#include "identity/data_dir.h"

#include <sys/stat.h>

#include <cstdio>

#include "identity/constants.h"
#include "os/environment.h"

namespace tavro::identity {

std::optional<std::filesystem::path> data_dir() {
  auto base = os::env_var("APPDATA");
  if (!base) base = os::env_var("HOME");
  if (!base) return std::nullopt;

  std::filesystem::path location(*base);
  std::filesystem::path folder = location / kDataFolderName;
  std::filesystem::path old_folder = location / kOldDataFolderName;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 && ::lstat(old_folder.c_str(), &info) == 0) {
    std::rename(old_folder.c_str(), folder.c_str());  // a failed move leaves both as they are
  }
  return folder;
}

}  // namespace tavro::identity
