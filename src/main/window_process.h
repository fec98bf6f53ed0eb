#pragma once
#include <optional>
#include <string>

#include "main/renderer.h"

namespace tavro {

inline constexpr const char* kTestCrashVariable = "FERNLOOK_TEST_CRASH";

// The window process: returns 0 when the window was closed; ends the process with 2 when
// the window could not run.
int run_window_process(Renderer renderer, const std::optional<std::string>& screenshot_path);

// Whether the test variable's value names this renderer: split at ",", no trimming.
bool test_crash_requested(const std::optional<std::string>& variable, Renderer renderer);

}  // namespace tavro
