#include "identity/data_dir.h"

#include <sys/stat.h>

#include <cstdio>

#include "identity/constants.h"
#include "os/environment.h"
#include "os/invoking_user.h"

namespace tavro::identity {

std::optional<std::filesystem::path> data_dir() {
  std::optional<std::filesystem::path> location;
  if (auto appdata = os::env_var("APPDATA")) {
    location = *appdata;
  } else if (os::InvokingUser user = os::invoking_user(); user.elevated_for_them) {
    // sudo may have set HOME to root's: the folder is the one the user's own runs use.
    location = user.home;
  } else if (auto home = os::env_var("HOME")) {
    location = *home;
  }
  if (!location) return std::nullopt;

  std::filesystem::path folder = *location / kDataFolderName;
  std::filesystem::path old_folder = *location / kOldDataFolderName;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 && ::lstat(old_folder.c_str(), &info) == 0) {
    std::rename(old_folder.c_str(), folder.c_str());  // a failed move leaves both as they are
  }
  return folder;
}

}  // namespace tavro::identity
