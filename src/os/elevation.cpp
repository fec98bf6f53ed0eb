#include "os/elevation.h"

#include "os/environment.h"

namespace tavro::os {

namespace {
// Only what the elevated run needs to act for the asking user. Root's own folders (the program
// folder, the system folder) are never the asking user's to choose.
constexpr const char* kPassedVariables[] = {"DISPLAY", "XAUTHORITY", "HOME", "TMPDIR"};
constexpr ExitCode kPkexecNotAuthorized = 127;
constexpr ExitCode kPkexecDismissed = 126;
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

std::expected<ChildProcess, std::string> start_elevated(const std::filesystem::path& program,
                                                        const std::vector<std::string>& arguments) {
  return start_process("pkexec", elevation_arguments(program, arguments), {}, /*search_path=*/true);
}

bool elevation_declined(ExitCode pkexec_exit_code) {
  // exit_code_from_wait_status reports a plain 127 as the loader status.
  return pkexec_exit_code == kPkexecDismissed || pkexec_exit_code == kPkexecNotAuthorized ||
         pkexec_exit_code == kStatusDllNotFound;
}

}  // namespace tavro::os
