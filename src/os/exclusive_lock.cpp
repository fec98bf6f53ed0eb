#include "os/exclusive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>

#include "os/small_file.h"

namespace tavro::os {
namespace {

// The kernel's table of every lock held; a line a lock.
constexpr std::size_t kMaxLockTableBytes = 16 << 20;

}  // namespace

std::expected<ExclusiveLock, std::error_code> ExclusiveLock::lock(const std::filesystem::path& path, bool wait) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  int result;
  do {
    result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    std::error_code error(errno == EWOULDBLOCK ? EWOULDBLOCK : errno, std::generic_category());
    ::close(fd);
    return std::unexpected(error);
  }
  return ExclusiveLock(fd);
}

std::expected<ExclusiveLock, std::error_code> ExclusiveLock::acquire(const std::filesystem::path& path) {
  return lock(path, true);
}

std::expected<ExclusiveLock, std::error_code> ExclusiveLock::try_acquire(const std::filesystem::path& path) {
  return lock(path, false);
}

ExclusiveLock::~ExclusiveLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<pid_t> parse_lock_holders(std::string_view locks_text, dev_t device, ino_t inode) {
  // "1: FLOCK  ADVISORY  WRITE 1234 00:2b:5678 0 EOF"; a waiter has "->" after the number.
  std::vector<pid_t> holders;
  std::istringstream lines{std::string(locks_text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    if (!(fields >> number >> kind >> mode >> access >> pid >> where)) continue;
    unsigned int major_number = 0, minor_number = 0;
    unsigned long long inode_number = 0;
    if (kind != "FLOCK" || access != "WRITE" || pid <= 0) continue;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major_number, &minor_number, &inode_number) != 3) continue;
    if (major_number == major(device) && minor_number == minor(device) && inode_number == inode) {
      holders.push_back(static_cast<pid_t>(pid));
    }
  }
  return holders;
}

std::vector<pid_t> lock_holders(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  // Read without the streams, which throw on a failed read.
  auto locks = read_small_file("/proc/locks", kMaxLockTableBytes);
  if (!locks) return {};
  return parse_lock_holders(locks->content, info.st_dev, info.st_ino);
}

}  // namespace tavro::os
