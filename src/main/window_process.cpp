#include "main/window_process.h"

#include <cstdlib>

#include "base/log.h"
#include "base/text.h"
#include "os/environment.h"
#include "os/fail_fast.h"

namespace tavro {

bool test_crash_requested(const std::optional<std::string>& variable, Renderer renderer) {
  if (!variable || !is_valid_utf8(*variable)) return false;
  for (const std::string& piece : split_at(*variable, ',')) {
    if (piece == short_name(renderer)) return true;
  }
  return false;
}

int run_window_process(Renderer renderer, const std::optional<std::string>& screenshot_path) {
  (void)screenshot_path;
  log_line("opening the window with " + std::string(long_name(renderer)));
  if (test_crash_requested(os::env_var(kTestCrashVariable), renderer)) os::fail_fast();

  log_line(std::string(long_name(renderer)) + " failed: the window is not part of this build yet");
  std::exit(2);
}

}  // namespace tavro
