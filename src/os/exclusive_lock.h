#pragma once
// An exclusive lock on a file, held until the object goes; the system drops it when the
// process ends, however it ends.
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tavro::os {

class ExclusiveLock {
 public:
  // Waits until the lock is free. The file is made 0600 when missing, never through a link.
  static std::expected<ExclusiveLock, std::error_code> acquire(const std::filesystem::path& path);
  // Fails with operation_would_block when someone else holds it.
  static std::expected<ExclusiveLock, std::error_code> try_acquire(const std::filesystem::path& path);

  ExclusiveLock(ExclusiveLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  ExclusiveLock& operator=(ExclusiveLock&&) = delete;
  ExclusiveLock(const ExclusiveLock&) = delete;
  ~ExclusiveLock();

 private:
  explicit ExclusiveLock(int fd) : fd_(fd) {}
  static std::expected<ExclusiveLock, std::error_code> lock(const std::filesystem::path& path, bool wait);

  int fd_;
};

// The processes that hold an exclusive lock on the file at path now, as the kernel's list of
// locks (/proc/locks) names them; none when the file is missing or nobody holds it.
std::vector<pid_t> lock_holders(const std::filesystem::path& path);

// The holders named in one text of that list for the file with this device and inode; the
// processes still waiting for the lock are not holders.
std::vector<pid_t> parse_lock_holders(std::string_view locks_text, dev_t device, ino_t inode);

}  // namespace tavro::os
