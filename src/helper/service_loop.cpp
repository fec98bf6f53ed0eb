#include "helper/service_loop.h"

#include "helper/constants.h"
#include "os/console_session.h"

namespace tavro::helper {

ServiceTurnActions service_turn(const ServiceTurnInput& input) {
  ServiceTurnActions actions;
  if (input.agent.exists) {
    if (input.agent.session == input.console_session && input.agent.still_active) return actions;
    actions.end_agent = true;
  }
  if (input.console_session == os::kNoConsoleSession) return actions;
  if (input.now < input.next_launch) return actions;
  actions.launch_for = input.console_session;
  return actions;
}

ServiceClock::time_point next_launch_after(ServiceClock::time_point now) { return now + kAgentRelaunchInterval; }

}  // namespace tavro::helper
