#include "helper/agent_backoff.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavro::helper
