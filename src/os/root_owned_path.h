#pragma once
// Folders that a process running as root may trust: every folder from the root of the file
// system down to them belongs to root and is writable by nobody else, so no other user can
// swap a file or a folder on the way. A path is resolved once, checked, and from then on used
// only in its resolved form: a link on the way as given (in a user's folder, say) may be
// re-pointed right after the check and would lead somewhere else at the next use.
#include <sys/types.h>

#include <expected>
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

// Resolves the links of path once: its longest existing part in canonical form, the missing
// rest as given. Every folder of the existing part must be trusted. The resolved path, else
// the reason.
std::expected<std::filesystem::path, std::string> resolve_root_owned_path(const std::filesystem::path& path);

// Resolves path once and makes its missing folders below the resolved part (mode as given for
// the last, 0755 for the others), owned by root; then checks the whole resolved path. The
// resolved folder, else the reason.
std::expected<std::filesystem::path, std::string> make_root_owned_path(const std::filesystem::path& path,
                                                                       mode_t mode = 0755);

}  // namespace tavro::os
