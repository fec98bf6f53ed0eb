#include "os/exclusive_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace tavro::os {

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

}  // namespace tavro::os
