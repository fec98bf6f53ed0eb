#include "helper/service.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

#include "base/thread.h"
#include "helper/constants.h"
#include "helper/leftover_agents.h"
#include "helper/log_helper.h"
#include "helper/service_loop.h"
#include "os/console_session.h"
#include "os/process.h"
#include "os/process_identity.h"
#include "os/service_manager.h"

namespace tavro::helper {
namespace {

// The service manager's controls arrive as signals: SIGTERM stops, SIGINT is a shutdown.
enum class ServiceControl { Stop, Shutdown };

std::mutex status_mutex;
std::optional<os::ServiceStatusReporter> status_handle;
std::atomic<bool> stop_flag{false};

void set_service_status(os::ServiceState state) {
  std::lock_guard lock(status_mutex);
  if (status_handle) status_handle->report(state);
}

void service_control_handler(ServiceControl) {
  stop_flag = true;
  set_service_status(os::ServiceState::StopPending);
}

// The agent the service started, reaped at most once.
struct RunningAgent {
  os::ChildProcess process;
  std::uint32_t session;
  bool ended = false;

  bool still_active() {
    if (!ended && process.wait_for(std::chrono::milliseconds(0))) ended = true;
    return !ended;
  }
  void end() {
    if (!ended) os::terminate_child(process);
    ended = true;
  }
};

std::optional<RunningAgent> launch_agent(const std::filesystem::path& own_path, const os::ConsoleRecord& console,
                                         std::uint32_t session) {
  std::vector<os::EnvSetting> environment{{"DISPLAY", console.display},
                                          {"XAUTHORITY", console.cookie},
                                          {kServiceProcessVariable, std::to_string(::getpid())}};
  auto child = os::start_process(own_path, {kDesktopAgentSwitch}, environment);
  if (!child) {
    // The spawn reports only a text; the usual reason is a missing or unusable program file.
    os::ServiceError error =
        ::access(own_path.c_str(), X_OK) == 0 ? os::kErrorGenFailure : os::service_error_from_errno(errno);
    log_helper("couldn't start the desktop agent (error " + std::to_string(error) + ")");
    return std::nullopt;
  }
  return RunningAgent{std::move(*child), session};
}

void service_main() {
  set_service_status(os::ServiceState::Running);
  log_helper("service started");
  // Agents of an earlier service (one that was killed, say) would keep this one's out.
  end_desktop_agents();
  std::filesystem::path own_path = os::own_executable_path().value_or("");
  auto next_launch = ServiceClock::now();
  std::optional<RunningAgent> agent;
  while (!stop_flag) {
    std::optional<os::ConsoleRecord> console = os::read_console_record();
    std::uint32_t session =
        console ? os::display_session(console->display).value_or(os::kNoConsoleSession) : os::kNoConsoleSession;
    ServiceTurnInput input{
        .console_session = session, .agent = {}, .now = ServiceClock::now(), .next_launch = next_launch};
    if (agent)
      input.agent = AgentSlot{.exists = true, .session = agent->session, .still_active = agent->still_active()};
    ServiceTurnActions actions = service_turn(input);
    if (actions.end_agent) {
      agent->end();
      agent.reset();
    }
    if (actions.launch_for) {
      agent.reset();
      if (auto launched = launch_agent(own_path, *console, *actions.launch_for)) agent.emplace(std::move(*launched));
      next_launch = next_launch_after(ServiceClock::now());
    }
    std::this_thread::sleep_for(kServiceTurnInterval);
  }
  if (agent) agent->end();
  log_helper("service stopped");
  set_service_status(os::ServiceState::Stopped);
}

}  // namespace

void run_service_dispatcher() {
  auto reporter = os::ServiceStatusReporter::connect(kServiceName);
  if (!reporter) {
    log_helper("--service only works when Windows starts it as a service");
    return;
  }
  // Only this thread takes the control signals; every thread started from here inherits the mask.
  sigset_t controls;
  sigemptyset(&controls);
  sigaddset(&controls, SIGTERM);
  sigaddset(&controls, SIGINT);
  pthread_sigmask(SIG_BLOCK, &controls, nullptr);
  {
    std::lock_guard lock(status_mutex);
    status_handle = std::move(*reporter);
  }
  std::atomic<bool> finished{false};
  std::thread worker = spawn_thread("", [&finished] {
    // Set however the loop ends, so this thread never waits for a loop that is gone.
    struct Finished {
      std::atomic<bool>& flag;
      ~Finished() { flag = true; }
    } finished_on_exit{finished};
    service_main();
  });
  const timespec poll_interval{0, 100'000'000};
  while (!finished) {
    int signal_number = sigtimedwait(&controls, nullptr, &poll_interval);
    if (signal_number == SIGTERM) service_control_handler(ServiceControl::Stop);
    if (signal_number == SIGINT) service_control_handler(ServiceControl::Shutdown);
  }
  worker.join();
}

}  // namespace tavro::helper
