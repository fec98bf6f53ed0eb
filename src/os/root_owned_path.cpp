#include "os/root_owned_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/process.h"

namespace tavro::os {
namespace {

struct ResolvedPath {
  std::filesystem::path existing;  // canonical: no links, no "." or ".."
  std::filesystem::path missing;   // relative, empty when the whole path exists
};

std::optional<ResolvedPath> resolve_once(const std::filesystem::path& path) {
  std::filesystem::path candidate = std::filesystem::absolute(path).lexically_normal();
  if (!candidate.has_filename() && candidate.has_relative_path()) candidate = candidate.parent_path();
  std::filesystem::path missing;
  for (;;) {
    std::error_code error;
    auto canonical = std::filesystem::canonical(candidate, error);
    if (!error) return ResolvedPath{canonical, missing};
    if (!candidate.has_relative_path()) return std::nullopt;
    missing = missing.empty() ? candidate.filename() : candidate.filename() / missing;
    candidate = candidate.parent_path();
  }
}

// Each folder from the top down; a folder swapped for a link since the path was resolved is
// not a folder.
std::optional<std::string> untrusted_part(const std::filesystem::path& canonical) {
  std::filesystem::path walked;
  for (const auto& component : canonical) {
    walked /= component;
    struct stat info {};
    if (::lstat(walked.c_str(), &info) != 0) return walked.string() + ": " + system_error_text(errno);
    FolderFacts facts{.is_folder = S_ISDIR(info.st_mode), .owner = info.st_uid, .mode = info.st_mode & 07777};
    if (auto reason = untrusted_folder_reason(walked, facts)) return reason;
  }
  return std::nullopt;
}

std::expected<ResolvedPath, std::string> resolve_checked(const std::filesystem::path& path) {
  auto resolved = resolve_once(path);
  if (!resolved) return std::unexpected(path.string() + " cannot be looked at");
  if (auto reason = untrusted_part(resolved->existing)) return std::unexpected(*reason);
  return *resolved;
}

}  // namespace

std::optional<std::string> untrusted_folder_reason(const std::filesystem::path& folder, const FolderFacts& facts) {
  if (!facts.is_folder) return folder.string() + " is not a folder";
  if (facts.owner != 0) return folder.string() + " does not belong to root";
  if ((facts.mode & (S_IWGRP | S_IWOTH)) != 0) return folder.string() + " can be changed by other users";
  return std::nullopt;
}

std::expected<std::filesystem::path, std::string> resolve_root_owned_path(const std::filesystem::path& path) {
  auto resolved = resolve_checked(path);
  if (!resolved) return std::unexpected(resolved.error());
  return resolved->missing.empty() ? resolved->existing : resolved->existing / resolved->missing;
}

std::expected<std::filesystem::path, std::string> make_root_owned_path(const std::filesystem::path& path, mode_t mode) {
  // Nothing is made below a folder that someone else could change.
  auto resolved = resolve_checked(path);
  if (!resolved) return std::unexpected(resolved.error());
  std::filesystem::path built = resolved->existing;
  std::filesystem::path target = resolved->missing.empty() ? built : built / resolved->missing;
  for (const auto& component : resolved->missing) {
    built /= component;
    mode_t wanted = built == target ? mode : 0755;
    if (::mkdir(built.c_str(), wanted) == 0) {
      // The umask may have taken bits away; the folder gets exactly its mode.
      if (::chmod(built.c_str(), wanted) != 0) return std::unexpected(built.string() + ": " + system_error_text(errno));
      continue;
    }
    if (errno != EEXIST) return std::unexpected(built.string() + ": " + system_error_text(errno));
  }
  // Only root can have made anything below the checked part; whatever is there now is checked.
  return resolve_root_owned_path(target);
}

}  // namespace tavro::os
