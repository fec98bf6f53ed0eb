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
    case ModeKind::WindowProcess: return tavro::run_window_process(mode.renderer, screenshot);
    case ModeKind::Supervisor: break;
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
  // The threads started detached are not waited for; they stop wherever they are. Each, with who
  // starts it and when it ends by itself:
  // - "tunnel", the partner session (the window, at start): ends its session once the window's
  //   command sender is gone;
  // - the screen sender, unnamed (the session thread, for each session in which this PC is
  //   controlled): when the session ends and sets its stop flag;
  // - a relay lookup, unnamed (the session thread, for each search by ID with a relay link): when
  //   the relay has answered;
  // - "relay", the relay client (the window, at start): stops its tunnel once the window's command
  //   sender is gone;
  // - "wireguard", the relay's tunnel (the relay thread, each time it brings the tunnel up): when
  //   the relay thread stops it;
  // - the helper setup, unnamed (the window, at start): once the setup has run;
  // - a helper action, unnamed (the window, for Install or Remove): when the action is over;
  // - "agent-client" (the desktop agent, for each connection it accepts): when that closes.
  // The service joins its own loop before its mode returns.
  tavro::os::end_process(exit_code);
}
