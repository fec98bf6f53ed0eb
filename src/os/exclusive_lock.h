#pragma once
// An exclusive lock on a file, held until the object goes; the system drops it when the
// process ends, however it ends.
#include <expected>
#include <filesystem>
#include <system_error>
#include <utility>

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

}  // namespace tavro::os
