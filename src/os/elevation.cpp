#include "os/elevation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "os/environment.h"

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

std::expected<ChildProcess, ElevationFailure> start_elevated(const std::filesystem::path& program,
                                                             const std::vector<std::string>& arguments) {
  // Looked up here, not by the start: only so is a missing pkexec told apart.
  auto pkexec = find_in_path(kPkexec);
  if (!pkexec) return std::unexpected(ElevationFailure::PkexecMissing);
  auto child = start_process(*pkexec, elevation_arguments(program, arguments));
  if (!child) return std::unexpected(ElevationFailure::NotStarted);
  return std::move(*child);
}

bool elevation_declined(ExitCode pkexec_exit_code) {
  // exit_code_from_wait_status reports a plain 127 as the loader status.
  return pkexec_exit_code == kPkexecDismissed || pkexec_exit_code == kPkexecNotAuthorized ||
         pkexec_exit_code == kStatusDllNotFound;
}

}  // namespace tavro::os
