#include "os/process_identity.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "os/small_file.h"

namespace tavro::os {
namespace {

// A process's stat line is a few hundred bytes; its command name is at most 64.
constexpr std::size_t kMaxProcessStatBytes = 4096;

}  // namespace

std::optional<ProcessStat> parse_process_stat(std::string_view text) {
  // The command name in parentheses may itself hold blanks and parentheses: fields start
  // after the last ')'.
  auto close = text.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(close + 1);
  // Field 3 is the state, field 22 the start time: the 1st and 20th after the name.
  ProcessStat stat;
  int field = 0;
  while (!rest.empty()) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    auto end = rest.find(' ');
    std::string_view value = rest.substr(0, end);
    if (value.empty()) break;
    ++field;
    if (field == 1) {
      if (value.size() != 1) return std::nullopt;
      stat.state = value[0];
    } else if (field == 20) {
      auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), stat.start_time);
      if (error != std::errc() || ptr != value.data() + value.size()) return std::nullopt;
      return stat;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  return std::nullopt;
}

std::optional<ProcessStat> read_process_stat(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  // Read without the streams: a process that ends during the read makes it fail (ESRCH), which
  // a file stream throws as an exception.
  auto file = read_small_file("/proc/" + std::to_string(pid) + "/stat", kMaxProcessStatBytes);
  if (!file) return std::nullopt;
  return parse_process_stat(file->content);
}

bool process_alive(pid_t pid, std::uint64_t start_time) {
  auto stat = read_process_stat(pid);
  return stat && stat->start_time == start_time && stat->state != 'Z' && stat->state != 'X';
}

int signal_process(pid_t pid, std::uint64_t start_time, int signal_number) {
  if (pid <= 0) return ESRCH;
  int pidfd = open_process_descriptor(pid);
  if (pidfd < 0) return errno;
  // Checked after the descriptor is open: from then on it names this one process.
  int result = 0;
  if (!process_alive(pid, start_time)) {
    result = ESRCH;
  } else if (::syscall(SYS_pidfd_send_signal, pidfd, signal_number, nullptr, 0) != 0) {
    result = errno;
  }
  ::close(pidfd);
  return result;
}

int open_process_image(int pidfd, pid_t pid) {
  if (pidfd < 0 || pid <= 0) return -1;
  int image = ::open(("/proc/" + std::to_string(pid) + "/exe").c_str(), O_RDONLY | O_CLOEXEC);
  if (image < 0) return -1;
  // Still alive after the open: the id was not reused in between, the image is that process's.
  if (::syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) != 0) {
    ::close(image);
    return -1;
  }
  return image;
}

int open_process_descriptor(pid_t pid) {
  if (pid <= 0) return -1;
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool kill_process_and_wait(int pidfd, std::chrono::milliseconds wait) {
  if (pidfd < 0) return false;
  if (::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) != 0 && errno != ESRCH) return false;
  // The descriptor turns readable once the process has ended.
  pollfd entry{pidfd, POLLIN, 0};
  for (;;) {
    int ready = ::poll(&entry, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

void terminate_child(ChildProcess& child) {
  ::kill(child.pid(), SIGKILL);
  child.wait();
}

}  // namespace tavro::os
