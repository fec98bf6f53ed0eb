#include "os/detached_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace tavro::os {
namespace {

std::vector<char*> pointers_to(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

void close_both(int fds[2]) {
  ::close(fds[0]);
  ::close(fds[1]);
}

bool read_whole(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, bytes + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// In the forked children only calls that are safe after fork in a threaded process.
[[noreturn]] void run_held(int release_read, int exec_error_write, int pid_write, int null_fd, char** argv,
                           char** envp) {
  pid_t grandchild = ::fork();
  if (grandchild != 0) {
    // The middle process reports the program's process and ends, so that one is nobody's child.
    if (::write(pid_write, &grandchild, sizeof grandchild) < 0) ::_exit(1);
    ::_exit(0);
  }
  ::dup2(null_fd, 0);
  ::dup2(null_fd, 1);
  ::dup2(null_fd, 2);
  // Fixed numbers for the two pipe ends, everything else closed.
  int release = ::fcntl(release_read, F_DUPFD, 10);
  int exec_error = ::fcntl(exec_error_write, F_DUPFD_CLOEXEC, 11);
  ::dup2(release, 3);
  ::dup2(exec_error, 4);
  ::fcntl(4, F_SETFD, FD_CLOEXEC);
  ::syscall(SYS_close_range, 5u, ~0u, 0u);
  sigset_t empty;
  sigemptyset(&empty);
  ::sigprocmask(SIG_SETMASK, &empty, nullptr);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) ::sigaction(signal_number, &defaults, nullptr);
  if (::chdir("/") != 0) ::_exit(127);
  char go = 0;
  ssize_t got;
  do {
    got = ::read(3, &go, 1);
  } while (got < 0 && errno == EINTR);
  ::close(3);
  if (got != 1) ::_exit(127);
  ::execve(argv[0], argv, envp);
  int error = errno;
  if (::write(4, &error, sizeof error) < 0) ::_exit(126);
  ::_exit(127);
}

}  // namespace

std::expected<HeldProcess, int> HeldProcess::start(const std::vector<std::string>& argv,
                                                   const std::vector<std::string>& environment) {
  if (argv.empty()) return std::unexpected(EINVAL);
  std::vector<char*> argv_pointers = pointers_to(argv);
  std::vector<char*> env_pointers = pointers_to(environment);
  int release[2], exec_error[2], pid_report[2];
  if (::pipe2(release, O_CLOEXEC) != 0) return std::unexpected(errno);
  if (::pipe2(exec_error, O_CLOEXEC) != 0) {
    int error = errno;
    close_both(release);
    return std::unexpected(error);
  }
  if (::pipe2(pid_report, O_CLOEXEC) != 0) {
    int error = errno;
    close_both(release);
    close_both(exec_error);
    return std::unexpected(error);
  }
  int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_t middle = null_fd < 0 ? -1 : ::fork();
  if (middle == 0) {
    ::setsid();
    run_held(release[0], exec_error[1], pid_report[1], null_fd, argv_pointers.data(), env_pointers.data());
  }
  int fork_error = errno;
  if (null_fd >= 0) ::close(null_fd);
  ::close(release[0]);
  ::close(exec_error[1]);
  ::close(pid_report[1]);
  pid_t held = -1;
  bool reported = false;
  if (middle > 0) {
    reported = read_whole(pid_report[0], &held, sizeof held);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(pid_report[0]);
  if (middle < 0 || !reported || held <= 0) {
    ::close(release[1]);
    ::close(exec_error[0]);
    return std::unexpected(middle < 0 ? fork_error : ECHILD);
  }
  return HeldProcess(held, release[1], exec_error[0]);
}

int HeldProcess::release() {
  if (release_fd_ < 0) return EINVAL;
  char go = 1;
  ssize_t written;
  do {
    written = ::write(release_fd_, &go, 1);
  } while (written < 0 && errno == EINTR);
  ::close(std::exchange(release_fd_, -1));
  if (written != 1) return ECHILD;
  // The end closes on a successful program start; an error number arrives otherwise.
  int error = 0;
  bool failed = read_whole(exec_error_fd_, &error, sizeof error);
  ::close(std::exchange(exec_error_fd_, -1));
  return failed ? error : 0;
}

HeldProcess::~HeldProcess() {
  if (release_fd_ >= 0) ::close(release_fd_);
  if (exec_error_fd_ >= 0) ::close(exec_error_fd_);
}

}  // namespace tavro::os
