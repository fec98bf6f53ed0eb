#pragma once
// The window process's client of the desktop agent of its own session: one connection for
// capture and one for input, each opened when first needed, each behind its own lock and
// with its own waiting time after a failure. Only an agent running as root is believed.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <variant>

#include "helper/agent_backoff.h"
#include "os/local_pipe.h"
#include "platform/input_event.h"
#include "platform/rgb_frame.h"

namespace tavro::helper {

struct AgentNoFrame {};
struct AgentUnavailable {};
using AgentCapture = std::variant<platform::RgbFrame, AgentNoFrame, AgentUnavailable>;

AgentCapture agent_capture(std::uint32_t max_width, std::uint32_t max_height);

// True when the agent took the event; false when the caller must inject it locally.
bool agent_send_input(const platform::InputEvent& event);

// An agent turned this executable away (another build); read by the admin screens.
bool agent_refused();

// One direction's connection. The pipe's path is asked for at every connection attempt.
class AgentDirection {
 public:
  using Clock = AgentBackoff::Clock;
  using PipePath = std::function<std::optional<std::filesystem::path>()>;
  using Now = std::function<Clock::time_point()>;

  AgentDirection(PipePath pipe_path, std::atomic<bool>& refused, Now now = Clock::now)
      : pipe_path_(std::move(pipe_path)), refused_(refused), now_(std::move(now)) {}

  AgentCapture capture(std::uint32_t max_width, std::uint32_t max_height);
  bool send_input(const platform::InputEvent& event);

 private:
  bool connect();
  void drop(AgentFailure failure);

  PipePath pipe_path_;
  std::atomic<bool>& refused_;
  Now now_;
  std::mutex mutex_;
  AgentBackoff backoff_;
  std::optional<os::LocalConnection> connection_;
};

}  // namespace tavro::helper
