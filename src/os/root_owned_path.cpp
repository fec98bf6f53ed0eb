#include "os/root_owned_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/process.h"

namespace tavro::os {
namespace {

std::optional<FolderFacts> folder_facts(const std::filesystem::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  return FolderFacts{.is_folder = S_ISDIR(info.st_mode), .owner = info.st_uid, .mode = info.st_mode & 07777};
}

// The longest leading part of path that exists, in canonical form.
std::optional<std::filesystem::path> existing_canonical_part(const std::filesystem::path& path) {
  std::filesystem::path candidate = std::filesystem::absolute(path).lexically_normal();
  for (;;) {
    std::error_code error;
    auto canonical = std::filesystem::canonical(candidate, error);
    if (!error) return canonical;
    if (!candidate.has_relative_path()) return std::nullopt;
    candidate = candidate.parent_path();
  }
}

}  // namespace

std::optional<std::string> untrusted_folder_reason(const std::filesystem::path& folder, const FolderFacts& facts) {
  if (!facts.is_folder) return folder.string() + " is not a folder";
  if (facts.owner != 0) return folder.string() + " does not belong to root";
  if ((facts.mode & (S_IWGRP | S_IWOTH)) != 0) return folder.string() + " can be changed by other users";
  return std::nullopt;
}

std::optional<std::string> check_root_owned_path(const std::filesystem::path& path) {
  auto existing = existing_canonical_part(path);
  if (!existing) return path.string() + " cannot be looked at";
  std::filesystem::path walked;
  for (const auto& component : *existing) {
    walked /= component;
    auto facts = folder_facts(walked);
    if (!facts) return walked.string() + ": " + system_error_text(errno);
    if (auto reason = untrusted_folder_reason(walked, *facts)) return reason;
  }
  return std::nullopt;
}

std::optional<std::string> make_root_owned_folders(const std::filesystem::path& path, mode_t mode) {
  // Nothing is made below a folder that someone else could change.
  if (auto reason = check_root_owned_path(path)) return reason;
  std::filesystem::path target = std::filesystem::absolute(path).lexically_normal();
  if (!target.has_filename()) target = target.parent_path();
  std::filesystem::path built;
  for (const auto& component : target) {
    built /= component;
    if (built == built.root_path()) continue;
    mode_t wanted = built == target ? mode : 0755;
    if (::mkdir(built.c_str(), wanted) == 0) {
      // The umask may have taken bits away; the folder gets exactly its mode.
      if (::chmod(built.c_str(), wanted) != 0) return built.string() + ": " + system_error_text(errno);
      continue;
    }
    if (errno != EEXIST) return built.string() + ": " + system_error_text(errno);
  }
  return check_root_owned_path(target);
}

}  // namespace tavro::os
