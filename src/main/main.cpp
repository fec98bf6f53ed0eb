#include <signal.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/crash.h"
#include "base/log.h"
#include "base/thread.h"
#include "helper/helper_modes.h"
#include "main/mode.h"
#include "main/supervisor_host.h"
#include "main/window_process.h"
#include "os/process_end.h"

namespace {

int run_mode(const tavro::ArgumentList& arguments, const std::optional<std::string>& screenshot) {
  using tavro::ModeKind;
  tavro::ModeChoice mode = tavro::choose_mode(arguments);
  switch (mode.kind) {
    case ModeKind::Service: return tavro::helper::run_helper_mode(tavro::helper::HelperMode::Service);
    case ModeKind::DesktopAgent: return tavro::helper::run_helper_mode(tavro::helper::HelperMode::DesktopAgent);
    case ModeKind::InstallHelper: return tavro::helper::run_helper_mode(tavro::helper::HelperMode::Install);
    case ModeKind::UninstallHelper: return tavro::helper::run_helper_mode(tavro::helper::HelperMode::Uninstall);
    case ModeKind::WindowProcess:
      return tavro::run_window_process(mode.renderer, screenshot);
    case ModeKind::Supervisor:
      break;
  }
  return tavro::run_supervisor(arguments, *tavro::make_system_supervisor_host());
}

}  // namespace

int main(int argc, char** argv) {
  tavro::ArgumentList arguments(argv, argv + argc);
  std::optional<std::string> screenshot = tavro::screenshot_path(arguments);
  tavro::install_crash_hook();
  // Log lines to a closed standard error must not end the process.
  signal(SIGPIPE, SIG_IGN);

  int exit_code = 2;
  tavro::run_guarded([&] { exit_code = run_mode(arguments, screenshot); }, std::source_location::current());
  // The session, relay and agent threads are not waited for.
  tavro::os::end_process(exit_code);
}
