#pragma once
// A process started apart from its starter: its own session, no terminal, standard streams
// on /dev/null, the root folder as working folder, and not the starter's child (nobody has to
// wait for it). It is held before it runs the program until the starter releases it, so the
// starter can record the process first.
#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <vector>

namespace tavro::os {

class HeldProcess {
 public:
  // argv[0] is the program's path; environment entries are "NAME=value". Fails with errno.
  static std::expected<HeldProcess, int> start(const std::vector<std::string>& argv,
                                               const std::vector<std::string>& environment);

  HeldProcess(HeldProcess&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)),
        release_fd_(std::exchange(other.release_fd_, -1)),
        exec_error_fd_(std::exchange(other.exec_error_fd_, -1)) {}
  HeldProcess& operator=(HeldProcess&&) = delete;
  HeldProcess(const HeldProcess&) = delete;
  // Never released: the process ends without running anything.
  ~HeldProcess();

  pid_t pid() const { return pid_; }

  // Lets the process run the program. Returns 0, or the errno of the failed program start.
  int release();

 private:
  HeldProcess(pid_t pid, int release_fd, int exec_error_fd)
      : pid_(pid), release_fd_(release_fd), exec_error_fd_(exec_error_fd) {}

  pid_t pid_;
  int release_fd_;
  int exec_error_fd_;
};

}  // namespace tavro::os
