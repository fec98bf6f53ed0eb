#pragma once
#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/process.h"

namespace tavro::os {

// Why no elevated run was started: no pkexec in PATH, or it could not be run.
enum class ElevationFailure { PkexecMissing, NotStarted };

// pkexec, and once the rights are given the program in its place. Its standard error passes
// through this process's own; the beginning is kept, where pkexec says why it could not ask.
class ElevatedChild {
 public:
  ElevatedChild(ChildProcess process, int error_output);
  ElevatedChild(ElevatedChild&& other) noexcept;
  ElevatedChild& operator=(ElevatedChild&&) = delete;
  ~ElevatedChild();

  // Waits at most wait (without one, until it ends); none while it still runs.
  std::optional<ExitCode> wait(std::optional<std::chrono::milliseconds> wait = std::nullopt);
  // What it wrote to standard error first, up to 4 KiB.
  const std::string& first_error_output() const { return kept_; }

 private:
  // Copies what is there to read; false at its end.
  bool pass_error_output();

  ChildProcess process_;
  int error_output_;
  std::string kept_;
};

// Starts program with administrator rights through pkexec (found in PATH). The arguments
// travel as an argv array; the asking user's DISPLAY, XAUTHORITY, HOME and TMPDIR go along
// so the elevated copy finds the same display, data folder and log, and nothing else of theirs.
std::expected<ElevatedChild, ElevationFailure> start_elevated(const std::filesystem::path& program,
                                                              const std::vector<std::string>& arguments);

// The arguments start_elevated hands to pkexec, from the current environment.
std::vector<std::string> elevation_arguments(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments);

// pkexec ends with 126 or 127 when the user declined or could not be asked.
bool elevation_declined(ExitCode pkexec_exit_code);

// Whether pkexec could not show a prompt at all (no polkit service to ask, no agent to show
// it), from its exit code and what it wrote first; a refusal after a prompt is not that.
bool prompt_not_shown(ExitCode pkexec_exit_code, std::string_view first_error_output);

}  // namespace tavro::os
