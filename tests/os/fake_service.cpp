// A service for the service manager tests, started by the registry:
//   fake-service NAME polite     reports running, stops on SIGTERM and reports stopped
//   fake-service NAME stubborn   reports running and never stops on SIGTERM
// Exits with 3 when the registry did not start it as NAME.
#include <signal.h>
#include <unistd.h>

#include <string>

#include "os/service_manager.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string mode = argv[2];
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  auto reporter = tavro::os::ServiceStatusReporter::connect(argv[1]);
  if (!reporter) return 3;
  reporter->report(tavro::os::ServiceState::Running);
  if (mode == "stubborn") {
    for (;;) ::pause();
  }
  int signal_number = 0;
  sigwait(&stop, &signal_number);
  reporter->report(tavro::os::ServiceState::StopPending);
  reporter->report(tavro::os::ServiceState::Stopped);
  return 0;
}
