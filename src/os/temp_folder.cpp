#include "os/temp_folder.h"

#include <sys/stat.h>

#include <string>

#include "os/environment.h"

namespace tavro::os {
namespace {

std::optional<std::filesystem::path> chosen_folder() {
  auto tmpdir = env_var("TMPDIR");
  if (tmpdir && !tmpdir->empty()) return std::filesystem::path(*tmpdir);
  return std::nullopt;
}

}  // namespace

std::filesystem::path user_temp_folder(const std::filesystem::path& shared, uid_t uid) {
  return shared / ("TAVRO-" + std::to_string(uid));
}

std::filesystem::path temp_folder() {
  if (auto chosen = chosen_folder()) return *chosen;
  return user_temp_folder("/tmp", invoking_user_owner().uid);
}

bool own_folder_ready(const std::filesystem::path& folder, const FileOwner& owner) {
  // Made first, checked after: a folder someone else made in between fails the checks.
  (void)::mkdir(folder.c_str(), 0700);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == owner.uid && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool temp_folder_ready(const FileOwner& owner) {
  if (chosen_folder()) return true;
  return own_folder_ready(user_temp_folder("/tmp", owner.uid), owner);
}

}  // namespace tavro::os
