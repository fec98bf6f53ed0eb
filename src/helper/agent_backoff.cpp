#include "helper/agent_backoff.h"

namespace tavro::helper {

std::chrono::seconds agent_retry_delay(AgentFailure failure) {
  switch (failure) {
    case AgentFailure::OpenFailed:
    case AgentFailure::NoVerdict: return std::chrono::seconds(3);
    case AgentFailure::Refused: return std::chrono::seconds(10);
    case AgentFailure::RequestFailed: return std::chrono::seconds(1);
  }
  return std::chrono::seconds(3);
}

}  // namespace tavro::helper
