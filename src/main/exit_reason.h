#pragma once
#include <string>
#include <variant>

#include "os/process.h"

namespace tavro {

// The child could not be started; the system's error text.
struct StartFailure {
  std::string error_text;
};

// How one window process ended.
using ChildOutcome = std::variant<StartFailure, os::ExitCode>;

// Why a window process ended, in words for the log and the supervisor's boxes.
std::string exit_reason_text(const ChildOutcome& outcome);

}  // namespace tavro
