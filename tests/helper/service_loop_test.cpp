#include "helper/service_loop.h"

#include <gtest/gtest.h>

#include "os/console_session.h"

namespace tavro::helper {
namespace {

using namespace std::chrono_literals;
constexpr std::uint32_t kNone = os::kNoConsoleSession;

TEST(ServiceTurn, OneTurnOfTheLoop) {
  const auto t = ServiceClock::time_point(1000h);
  struct Case {
    const char* what;
    std::uint32_t console;
    AgentSlot agent;
    ServiceClock::time_point next_launch;
    ServiceTurnActions expected;
  } cases[] = {
      {"no console, no agent", kNone, {}, t, {}},
      {"a console and the launch time reached", 5, {}, t, {false, 5}},
      {"a console before the launch time", 5, {}, t + 1ms, {}},
      {"the agent runs for this console", 5, {true, 5, true}, t, {}},
      {"the agent ended", 5, {true, 5, false}, t, {true, 5}},
      {"the agent ended, too soon for the next", 5, {true, 5, false}, t + 2s, {true, std::nullopt}},
      {"the console changed", 6, {true, 5, true}, t, {true, 6}},
      {"the console changed, too soon for the next", 6, {true, 5, true}, t + 1s, {true, std::nullopt}},
      {"the console went away", kNone, {true, 5, true}, t, {true, std::nullopt}},
  };
  for (const auto& c : cases) {
    ServiceTurnInput input{.console_session = c.console, .agent = c.agent, .now = t, .next_launch = c.next_launch};
    EXPECT_EQ(service_turn(input), c.expected) << c.what;
  }
}

TEST(ServiceTurn, LaunchesAreAtLeastThreeSecondsApart) {
  const auto start = ServiceClock::time_point(1000h);
  EXPECT_EQ(next_launch_after(start), start + 3s);
  // An agent that ends at once, turn after turn: launches at 0 s, 3 s, 6 s.
  std::vector<ServiceClock::time_point> launches;
  auto next_launch = start;
  AgentSlot agent;
  for (auto now = start; now < start + 7s; now += 500ms) {
    ServiceTurnActions actions =
        service_turn({.console_session = 2, .agent = agent, .now = now, .next_launch = next_launch});
    if (actions.end_agent) agent = {};
    if (actions.launch_for) {
      launches.push_back(now);
      agent = {.exists = true, .session = 2, .still_active = false};
      next_launch = next_launch_after(now);
    }
  }
  EXPECT_EQ(launches, (std::vector<ServiceClock::time_point>{start, start + 3s, start + 6s}));
}

}  // namespace
}  // namespace tavro::helper
