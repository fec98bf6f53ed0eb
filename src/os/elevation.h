#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "os/process.h"

namespace tavro::os {

// Why no elevated run was started: no pkexec in PATH, or it could not be run.
enum class ElevationFailure { PkexecMissing, NotStarted };

// Starts program with administrator rights through pkexec (found in PATH). The arguments
// travel as an argv array; the asking user's DISPLAY, XAUTHORITY, HOME and TMPDIR go along
// so the elevated copy finds the same display, data folder and log, and nothing else of theirs.
std::expected<ChildProcess, ElevationFailure> start_elevated(const std::filesystem::path& program,
                                                             const std::vector<std::string>& arguments);

// The arguments start_elevated hands to pkexec, from the current environment.
std::vector<std::string> elevation_arguments(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments);

// pkexec ends with 126 or 127 when the user declined or could not be asked.
bool elevation_declined(ExitCode pkexec_exit_code);

}  // namespace tavro::os
