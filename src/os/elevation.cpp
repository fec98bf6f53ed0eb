#include "os/elevation.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include "os/append_file.h"
#include "os/environment.h"
#include "os/process_identity.h"

namespace tavro::os {

namespace {
// Only what the elevated run needs to act for the asking user. Root's own folders (the program
// folder, the system folder) are never the asking user's to choose.
constexpr const char* kPassedVariables[] = {"DISPLAY", "XAUTHORITY", "HOME", "TMPDIR"};
constexpr ExitCode kPkexecNotAuthorized = 127;
constexpr ExitCode kPkexecDismissed = 126;
constexpr const char* kPkexec = "pkexec";
// Where the C library looks when PATH is not set.
constexpr const char* kDefaultSearchPath = "/bin:/usr/bin";
constexpr std::size_t kKeptErrorBytes = 4096;
// What pkexec writes when it has no polkit service to ask, or no agent that could show the
// prompt (neither a desktop's nor its own on a terminal).
constexpr std::array<std::string_view, 2> kPromptNotShownMarks = {"Error getting authority", "authentication agent"};

// The first executable file of that name in PATH's folders, as a search of the C library finds
// it (an empty entry is the current folder).
std::optional<std::filesystem::path> find_in_path(std::string_view name) {
  std::string folders = env_var("PATH").value_or(kDefaultSearchPath);
  std::string_view rest = folders;
  for (;;) {
    auto end = rest.find(':');
    std::string_view folder = rest.substr(0, end);
    std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (end == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(end + 1);
  }
}
}  // namespace

std::vector<std::string> elevation_arguments(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments) {
  // pkexec clears the environment; env puts the chosen variables back before the program runs.
  std::vector<std::string> argv{"/usr/bin/env"};
  for (const char* name : kPassedVariables) {
    if (auto value = env_var(name)) argv.push_back(std::string(name) + "=" + *value);
  }
  argv.push_back(program.string());
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

ElevatedChild::ElevatedChild(ChildProcess process, int error_output)
    : process_(std::move(process)), error_output_(error_output) {}

ElevatedChild::ElevatedChild(ElevatedChild&& other) noexcept
    : process_(std::move(other.process_)),
      error_output_(std::exchange(other.error_output_, -1)),
      kept_(std::move(other.kept_)) {}

ElevatedChild::~ElevatedChild() {
  if (error_output_ >= 0) ::close(error_output_);
}

bool ElevatedChild::pass_error_output() {
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(error_output_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return true;
    if (got <= 0) return false;
    std::string_view text(buffer, static_cast<std::size_t>(got));
    write_whole(STDERR_FILENO, text);
    if (kept_.size() < kKeptErrorBytes) kept_.append(text.substr(0, kKeptErrorBytes - kept_.size()));
  }
}

std::optional<ExitCode> ElevatedChild::wait(std::optional<std::chrono::milliseconds> wait) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = wait ? Clock::now() + *wait : Clock::time_point::max();
  auto left = [&] {
    return std::max<std::chrono::milliseconds::rep>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
  };
  // Until its end: what it leaves running (a detached service) may hold the pipe open longer.
  int pidfd = open_process_descriptor(process_.pid());
  while (error_output_ >= 0 && pidfd >= 0) {
    std::array<pollfd, 2> entries{{{error_output_, POLLIN, 0}, {pidfd, POLLIN, 0}}};
    int ready = ::poll(entries.data(), entries.size(), wait ? static_cast<int>(left()) : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    bool open = pass_error_output();
    if (!open || (entries[1].revents & POLLIN) != 0) {
      ::close(error_output_);
      error_output_ = -1;
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  if (!wait) return process_.wait();
  return process_.wait_for(std::chrono::milliseconds(left()));
}

std::expected<ElevatedChild, ElevationFailure> start_elevated(const std::filesystem::path& program,
                                                              const std::vector<std::string>& arguments) {
  // Looked up here, not by the start: only so is a missing pkexec told apart.
  auto pkexec = find_in_path(kPkexec);
  if (!pkexec) return std::unexpected(ElevationFailure::PkexecMissing);
  int error_pipe[2];
  if (::pipe2(error_pipe, O_CLOEXEC) != 0) return std::unexpected(ElevationFailure::NotStarted);
  auto child = start_process(*pkexec, elevation_arguments(program, arguments), {}, false, error_pipe[1]);
  ::close(error_pipe[1]);
  if (!child) {
    ::close(error_pipe[0]);
    return std::unexpected(ElevationFailure::NotStarted);
  }
  ::fcntl(error_pipe[0], F_SETFL, O_NONBLOCK);
  return ElevatedChild(std::move(*child), error_pipe[0]);
}

bool elevation_declined(ExitCode pkexec_exit_code) {
  // exit_code_from_wait_status reports a plain 127 as the loader status.
  return pkexec_exit_code == kPkexecDismissed || pkexec_exit_code == kPkexecNotAuthorized ||
         pkexec_exit_code == kStatusDllNotFound;
}

bool prompt_not_shown(ExitCode pkexec_exit_code, std::string_view first_error_output) {
  if (pkexec_exit_code != kPkexecNotAuthorized && pkexec_exit_code != kStatusDllNotFound) return false;
  for (std::string_view mark : kPromptNotShownMarks) {
    if (first_error_output.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace tavro::os
