#include "main/exit_reason.h"

#include <cstdio>

namespace tavro {

std::string exit_reason_text(const ChildOutcome& outcome) {
  if (const auto* failure = std::get_if<StartFailure>(&outcome)) return "could not start: " + failure->error_text;
  switch (os::ExitCode code = std::get<os::ExitCode>(outcome)) {
    case 2: return "the window could not be created (see the log)";
    case os::kStatusAccessViolation: return "crashed inside the graphics driver (0xC0000005)";
    case os::kStatusDllNotFound: return "a Windows part it needs is missing (0xC0000135)";
    case os::kStatusStackBufferOverrun: return "stopped itself after an error (0xC0000409)";
    default: {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
      return std::string("ended with code ") + hex;
    }
  }
}

}  // namespace tavro
