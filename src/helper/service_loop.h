#pragma once
// One turn of the service loop as a decision: keep, end or start the desktop agent.
#include <chrono>
#include <cstdint>
#include <optional>

namespace tavro::helper {

using ServiceClock = std::chrono::steady_clock;

struct AgentSlot {
  bool exists = false;
  std::uint32_t session = 0;  // the session it was started for
  bool still_active = false;  // it has not ended
};

struct ServiceTurnInput {
  std::uint32_t console_session = 0;  // kNoConsoleSession when none is attached
  AgentSlot agent;
  ServiceClock::time_point now;
  ServiceClock::time_point next_launch;
};

struct ServiceTurnActions {
  bool end_agent = false;                   // end the agent that exists and forget it
  std::optional<std::uint32_t> launch_for;  // start an agent for this session
  friend bool operator==(const ServiceTurnActions&, const ServiceTurnActions&) = default;
};

ServiceTurnActions service_turn(const ServiceTurnInput& input);

// The earliest time of the launch after one attempted at now, successful or not.
ServiceClock::time_point next_launch_after(ServiceClock::time_point now);

}  // namespace tavro::helper
