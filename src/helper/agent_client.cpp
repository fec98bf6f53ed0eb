#include "helper/agent_client.h"

#include <atomic>
#include <mutex>

#include "helper/agent_backoff.h"

namespace tavro::helper {
namespace {

// One connection state a direction, each behind its own lock.
struct AgentDirection {
  std::mutex mutex;
  AgentBackoff backoff;

  // No agent listens yet, so an attempt always ends as a failed open.
  bool connect() {
    auto now = AgentBackoff::Clock::now();
    if (!backoff.may_try(now)) return false;
    backoff.failed(AgentFailure::OpenFailed, now);
    return false;
  }
};

AgentDirection capture_direction;
AgentDirection input_direction;
std::atomic<bool> refused{false};

}  // namespace

AgentCapture agent_capture(std::uint32_t, std::uint32_t) {
  std::lock_guard lock(capture_direction.mutex);
  capture_direction.connect();  // never succeeds yet: there is no request to make
  return AgentUnavailable{};
}

bool agent_send_input(const platform::InputEvent&) {
  std::lock_guard lock(input_direction.mutex);
  return input_direction.connect();
}

bool agent_refused() { return refused.load(); }

}  // namespace tavro::helper
