#pragma once
// When the desktop agent client may try to connect again after a failure.
#include <chrono>
#include <optional>

namespace tavro::helper {

enum class AgentFailure {
  OpenFailed,     // no agent, no free connection, access denied
  NoVerdict,      // the agent did not say whether it accepts us
  Refused,        // an agent of another build
  RequestFailed,  // a request on an open connection broke
};

std::chrono::seconds agent_retry_delay(AgentFailure failure);

// One direction's waiting time; no attempt is made before it has passed.
class AgentBackoff {
 public:
  using Clock = std::chrono::steady_clock;

  bool may_try(Clock::time_point now) const { return !retry_after_ || now >= *retry_after_; }
  void failed(AgentFailure failure, Clock::time_point now) { retry_after_ = now + agent_retry_delay(failure); }

 private:
  std::optional<Clock::time_point> retry_after_;
};

}  // namespace tavro::helper
