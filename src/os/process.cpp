#include "os/process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace tavro::os {

ExitCode exit_code_from_wait_status(int wait_status) {
  if (WIFEXITED(wait_status)) {
    int code = WEXITSTATUS(wait_status);
    return code == 127 ? kStatusDllNotFound : static_cast<ExitCode>(code);
  }
  if (WIFSIGNALED(wait_status)) {
    int signal_number = WTERMSIG(wait_status);
    if (signal_number == SIGSEGV || signal_number == SIGBUS) return kStatusAccessViolation;
    if (signal_number == SIGABRT) return kStatusStackBufferOverrun;
    return kSignalStatusBase | static_cast<ExitCode>(signal_number);
  }
  return kSignalStatusBase;
}

std::string system_error_text(int error_number) {
  char buffer[256];
  return strerror_r(error_number, buffer, sizeof buffer);
}

std::expected<std::filesystem::path, std::string> own_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(error.message());
  return path;
}

std::uint32_t current_process_id() { return static_cast<std::uint32_t>(getpid()); }

void end_with_parent(std::optional<pid_t> started_by) {
  pid_t parent = started_by.value_or(getppid());
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) raise(SIGKILL);
}

ExitCode ChildProcess::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return kSignalStatusBase;
  }
  return exit_code_from_wait_status(status);
}

std::optional<ExitCode> ChildProcess::wait_for(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      if (pidfd >= 0) close(pidfd);
      return exit_code_from_wait_status(status);
    }
    if (done < 0 && errno != EINTR) {
      if (pidfd >= 0) close(pidfd);
      return kSignalStatusBase;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (pidfd >= 0) {
      pollfd entry{pidfd, POLLIN, 0};
      poll(&entry, 1, static_cast<int>(left.count()));
    } else {
      std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(20)));
    }
  }
  if (pidfd >= 0) close(pidfd);
  return std::nullopt;
}

namespace {

std::vector<std::string> environment_with(const std::vector<EnvSetting>& extra_env) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    bool overridden = false;
    for (const auto& setting : extra_env) {
      if (text.size() > setting.name.size() && text.starts_with(setting.name) && text[setting.name.size()] == '=') {
        overridden = true;
      }
    }
    if (!overridden) entries.emplace_back(text);
  }
  for (const auto& setting : extra_env) entries.push_back(setting.name + "=" + setting.value);
  return entries;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::expected<ChildProcess, std::string> start_process(const std::filesystem::path& program,
                                                       const std::vector<std::string>& arguments,
                                                       const std::vector<EnvSetting>& extra_env, bool search_path,
                                                       std::optional<int> error_output) {
  std::vector<std::string> argv_texts{program.string()};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts = environment_with(extra_env);
  std::vector<char*> argv = pointers_to(argv_texts);
  std::vector<char*> envp = pointers_to(env_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (error_output) posix_spawn_file_actions_adddup2(&actions, *error_output, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  // The child starts with default signal handling and an empty mask, whatever this process set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGABRT);
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty_mask);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  int error = search_path ? posix_spawnp(&pid, argv_texts[0].c_str(), &actions, &attributes, argv.data(), envp.data())
                          : posix_spawn(&pid, argv_texts[0].c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return std::unexpected(system_error_text(error));
  return ChildProcess(pid);
}

}  // namespace tavro::os
