#include "helper/agent_backoff.h"

#include <gtest/gtest.h>

#include <variant>

#include "helper/agent_client.h"

namespace tavro::helper {
namespace {

using namespace std::chrono_literals;

TEST(AgentBackoff, DelaysByFailure) {
  EXPECT_EQ(agent_retry_delay(AgentFailure::OpenFailed), 3s);
  EXPECT_EQ(agent_retry_delay(AgentFailure::NoVerdict), 3s);
  EXPECT_EQ(agent_retry_delay(AgentFailure::Refused), 10s);
  EXPECT_EQ(agent_retry_delay(AgentFailure::RequestFailed), 1s);
}

TEST(AgentBackoff, NoAttemptBeforeTheWaitHasPassed) {
  AgentBackoff backoff;
  auto t = AgentBackoff::Clock::time_point(100h);
  EXPECT_TRUE(backoff.may_try(t));
  backoff.failed(AgentFailure::Refused, t);
  EXPECT_FALSE(backoff.may_try(t + 9999ms));
  EXPECT_TRUE(backoff.may_try(t + 10s));
  backoff.failed(AgentFailure::RequestFailed, t + 10s);
  EXPECT_FALSE(backoff.may_try(t + 10500ms));
  EXPECT_TRUE(backoff.may_try(t + 11s));
}

TEST(AgentClient, WithoutAnAgentEverythingIsLocal) {
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(agent_capture(1600, 900)));
  EXPECT_TRUE(std::holds_alternative<AgentUnavailable>(agent_capture(1600, 900)));
  EXPECT_FALSE(agent_send_input({platform::InputEvent::Key{0x41, true}}));
  EXPECT_FALSE(agent_refused());
}

}  // namespace
}  // namespace tavro::helper
