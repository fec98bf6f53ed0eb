#pragma once
// Folders that a process running as root may trust: every folder from the root of the file
// system down to them belongs to root and is writable by nobody else, so no other user can
// swap a file or a folder on the way.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tavro::os {

struct FolderFacts {
  bool is_folder = false;
  uid_t owner = 0;
  mode_t mode = 0;
};

// Why one folder on the way cannot be trusted; none when it can.
std::optional<std::string> untrusted_folder_reason(const std::filesystem::path& folder, const FolderFacts& facts);

// Checks every existing folder of path (links followed) and, when path itself is missing,
// its nearest existing parent. None when all can be trusted, else the reason.
std::optional<std::string> check_root_owned_path(const std::filesystem::path& path);

// Makes the folder and its missing parents (mode as given for the last, 0755 for the
// others), owned by root; then checks the whole path. None on success, else the reason.
std::optional<std::string> make_root_owned_folders(const std::filesystem::path& path, mode_t mode = 0755);

}  // namespace tavro::os
