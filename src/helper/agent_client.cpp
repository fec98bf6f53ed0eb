#include "helper/agent_client.h"

#include <unistd.h>

#include <cerrno>

#include "helper/agent_protocol.h"
#include "helper/constants.h"
#include "helper/desktop_agent.h"
#include "os/console_session.h"

namespace tavro::helper {
namespace {

std::optional<std::filesystem::path> own_session_pipe() {
  std::uint32_t session = os::process_session(::getpid());
  if (session == os::kNoConsoleSession) return std::nullopt;
  return agent_pipe_path(session);
}

std::atomic<bool> refused{false};
AgentDirection capture_direction(own_session_pipe, refused);
AgentDirection input_direction(own_session_pipe, refused);

}  // namespace

void AgentDirection::drop(AgentFailure failure) {
  connection_.reset();
  backoff_.failed(failure, now_());
}

bool AgentDirection::connect() {
  if (connection_) return true;
  if (!backoff_.may_try(now_())) return false;
  auto path = pipe_path_();
  std::expected<os::LocalConnection, int> connection =
      path ? os::LocalConnection::connect(*path) : std::expected<os::LocalConnection, int>(std::unexpect, ENOENT);
  // Anyone but root at the other end is not the agent, whatever it would answer.
  auto server = connection ? connection->peer() : std::nullopt;
  if (!server || server->uid != 0) {
    drop(AgentFailure::OpenFailed);
    return false;
  }
  std::uint8_t verdict = 0;
  if (!connection->read_exact(std::span(&verdict, 1), kAgentReplyTimeout)) {
    drop(AgentFailure::NoVerdict);
    return false;
  }
  if (verdict != kVerdictAccepted) {
    refused_ = true;
    drop(AgentFailure::Refused);
    return false;
  }
  refused_ = false;
  connection_.emplace(std::move(*connection));
  return true;
}

AgentCapture AgentDirection::capture(std::uint32_t max_width, std::uint32_t max_height) {
  std::lock_guard lock(mutex_);
  if (!connect()) return AgentUnavailable{};
  std::uint8_t kind = 0;
  std::array<std::uint8_t, 8> size_bytes{};
  if (!connection_->write_all(encode_capture_request(max_width, max_height), kAgentReplyTimeout) ||
      !connection_->read_exact(std::span(&kind, 1), kAgentReplyTimeout)) {
    drop(AgentFailure::RequestFailed);
    return AgentUnavailable{};
  }
  if (kind == kCaptureReplyNoFrame) return AgentNoFrame{};
  std::optional<FrameSize> size;
  if (connection_->read_exact(size_bytes, kAgentReplyTimeout)) size = parse_frame_size(size_bytes);
  if (!size) {
    drop(AgentFailure::RequestFailed);
    return AgentUnavailable{};
  }
  platform::RgbFrame frame{.rgb = std::vector<std::uint8_t>(std::size_t{size->width} * size->height * 3),
                           .width = size->width,
                           .height = size->height};
  if (!connection_->read_exact(frame.rgb, kAgentReplyTimeout)) {
    drop(AgentFailure::RequestFailed);
    return AgentUnavailable{};
  }
  return frame;
}

bool AgentDirection::send_input(const platform::InputEvent& event) {
  std::lock_guard lock(mutex_);
  if (!connect()) return false;
  if (!connection_->write_all(encode_input_request(event), kAgentReplyTimeout)) {
    drop(AgentFailure::RequestFailed);
    return false;
  }
  return true;
}

AgentCapture agent_capture(std::uint32_t max_width, std::uint32_t max_height) {
  return capture_direction.capture(max_width, max_height);
}

bool agent_send_input(const platform::InputEvent& event) { return input_direction.send_input(event); }

bool agent_refused() { return refused.load(); }

}  // namespace tavro::helper
