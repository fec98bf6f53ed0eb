#include "os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>

#include "crypto/random.h"
#include "os/last_error.h"

namespace tavro::os {
namespace {

constexpr std::size_t kSiblingRandomBytes = 8;
constexpr const char* kReplacementTag = "tmp";

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

bool write_all(int fd, crypto::ByteView content) {
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t written = ::write(fd, content.data() + done, content.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool give_folder_to(const std::filesystem::path& folder, const FileOwner& owner) {
  if (owner == process_owner()) return true;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool given = give_to(fd, owner);
  ::close(fd);
  return given;
}

}  // namespace

bool give_to(int fd, const FileOwner& owner) {
  return owner == process_owner() || ::fchown(fd, owner.uid, owner.gid) == 0;
}

std::filesystem::path unique_sibling(const std::filesystem::path& path, std::string_view tag) {
  std::uint8_t bytes[kSiblingRandomBytes];
  crypto::random_bytes(bytes);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string suffix = "." + std::string(tag) + "-";
  for (std::uint8_t byte : bytes) {
    suffix += kHex[byte >> 4];
    suffix += kHex[byte & 15];
  }
  std::filesystem::path sibling = path;
  sibling += suffix;
  return sibling;
}

bool is_unique_sibling_name(std::string_view name, std::string_view file_name, std::string_view tag) {
  std::string prefix = std::string(file_name) + "." + std::string(tag) + "-";
  if (file_name.empty() || !name.starts_with(prefix)) return false;
  std::string_view random = name.substr(prefix.size());
  return random.size() == 2 * kSiblingRandomBytes && std::ranges::all_of(random, is_lower_hex);
}

void remove_unique_siblings(const std::filesystem::path& path, std::string_view tag,
                            std::optional<std::chrono::seconds> min_age) {
  std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return;
  DIR* entries = ::fdopendir(folder_fd);
  if (!entries) {
    ::close(folder_fd);
    return;
  }
  const std::string file_name = path.filename().string();
  const std::time_t changed_before = std::time(nullptr) - (min_age ? min_age->count() : 0);
  while (const dirent* entry = ::readdir(entries)) {
    if (!is_unique_sibling_name(entry->d_name, file_name, tag)) continue;
    struct stat info {};
    // Looked at and removed by name within the opened folder: a link is never followed.
    if (::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (min_age && info.st_mtime > changed_before) continue;
    ::unlinkat(folder_fd, entry->d_name, 0);
  }
  ::closedir(entries);
}

std::expected<crypto::Bytes, std::error_code> read_whole_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(last_error());
  crypto::Bytes content;
  std::uint8_t buffer[16384];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      auto error = last_error();
      ::close(fd);
      return std::unexpected(error);
    }
    if (got == 0) break;
    content.insert(content.end(), buffer, buffer + got);
  }
  ::close(fd);
  return content;
}

std::expected<void, std::error_code> write_file_replacing(const std::filesystem::path& path, crypto::ByteView content,
                                                          mode_t mode, const FileOwner& owner) {
  std::filesystem::path temporary = unique_sibling(path, kReplacementTag);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(last_error());
  bool written = give_to(fd, owner) && ::fchmod(fd, mode) == 0 && write_all(fd, content) && ::fsync(fd) == 0;
  std::error_code error = written ? std::error_code() : last_error();
  if (::close(fd) != 0 && written) {
    written = false;
    error = last_error();
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return {};
  if (written) error = last_error();
  ::unlink(temporary.c_str());
  return std::unexpected(error);
}

void remove_unfinished_replacements(const std::filesystem::path& path, std::optional<std::chrono::seconds> min_age) {
  remove_unique_siblings(path, kReplacementTag, min_age);
}

std::expected<void, std::error_code> create_private_directories(const std::filesystem::path& path,
                                                                const FileOwner& owner) {
  std::filesystem::path built;
  for (const auto& component : path.lexically_normal()) {
    built /= component;
    if (component.empty() || built == built.root_path()) continue;
    if (::mkdir(built.c_str(), 0700) == 0) {
      if (!give_folder_to(built, owner)) return std::unexpected(last_error());
      continue;
    }
    if (errno == EEXIST) continue;
    return std::unexpected(last_error());
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(last_error());
  if (!S_ISDIR(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  return {};
}

int open_in_shared_folder(const std::filesystem::path& path, int flags) {
  return ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::expected<void, std::error_code> write_new_file_in_shared_folder(const std::filesystem::path& path,
                                                                     crypto::ByteView content) {
  int fd = open_in_shared_folder(path, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) return std::unexpected(last_error());
  bool written = write_all(fd, content);
  std::error_code error = written ? std::error_code() : last_error();
  if (::close(fd) != 0 && written) return std::unexpected(last_error());
  if (!written) return std::unexpected(error);
  return {};
}

}  // namespace tavro::os
