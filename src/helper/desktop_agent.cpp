#include "helper/desktop_agent.h"

#include <unistd.h>

#include <charconv>
#include <thread>
#include <vector>

#include "base/thread.h"
#include "helper/agent_desktop.h"
#include "helper/agent_protocol.h"
#include "helper/constants.h"
#include "helper/file_digest.h"
#include "helper/log_helper.h"
#include "os/console_session.h"
#include "os/environment.h"
#include "os/process.h"
#include "os/process_identity.h"
#include "os/root_owned_path.h"
#include "os/system_folder.h"

namespace tavro::helper {
namespace {

constexpr std::size_t kReadChunkBytes = 4096;
constexpr auto kAcceptRetryPause = 500ms;

std::optional<crypto::Digest32> client_image_digest(const os::LocalConnection& connection, pid_t client_pid) {
  int pidfd = connection.open_peer_process();
  if (pidfd < 0) return std::nullopt;
  int image = os::open_process_image(pidfd, client_pid);
  ::close(pidfd);
  if (image < 0) return std::nullopt;
  auto digest = descriptor_digest(image);
  ::close(image);
  return digest;
}

// The service that started this agent, as it named itself; none for an agent started otherwise.
std::optional<pid_t> starting_service() {
  std::string text = os::env_var(kServiceProcessVariable).value_or("");
  pid_t pid = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

void agent_client_thread(const os::LocalConnection& connection, pid_t client_pid) {
  bool accepted = check_pipe_client(connection, client_pid);
  std::uint8_t verdict = accepted ? kVerdictAccepted : kVerdictRefused;
  if (!connection.write_all(std::span(&verdict, 1), kAgentReplyTimeout)) return;
  if (accepted) serve_agent_client(connection);
}

}  // namespace

std::filesystem::path agent_pipe_path(std::uint32_t session) {
  return os::system_folder() / kPipeFolder / (std::string(kPipePrefix) + std::to_string(session));
}

bool check_pipe_client(const os::LocalConnection& connection, pid_t client_pid) {
  auto own = own_exe_digest_once();
  auto client = client_image_digest(connection, client_pid);
  if (own && client && crypto::equal_constant_time(*own, *client)) return true;
  log_helper("turned away a program that isn't this same TAVRO (update the helper after updating TAVRO)");
  return false;
}

void serve_agent_client(const os::LocalConnection& connection) {
  std::vector<std::uint8_t> received;
  std::uint8_t chunk[kReadChunkBytes];
  for (;;) {
    ParsedRequest parsed = parse_agent_request(received);
    if (std::holds_alternative<EndConnection>(parsed.request)) return;
    if (std::holds_alternative<NeedMoreBytes>(parsed.request)) {
      std::size_t got = connection.read_some(chunk);
      if (got == 0) return;
      received.insert(received.end(), chunk, chunk + got);
      continue;
    }
    received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(parsed.consumed));
    if (auto* input = std::get_if<InputRequest>(&parsed.request)) {
      if (input->event) inject_on_input_desktop(*input->event);
    } else if (auto* capture = std::get_if<CaptureRequest>(&parsed.request)) {
      std::vector<std::uint8_t> reply =
          encode_capture_reply(capture_input_desktop(capture->max_width, capture->max_height));
      if (!connection.write_all(reply, std::nullopt)) return;
    }
  }
}

void desktop_agent_main() {
  // An agent never outlives the service that started it.
  os::end_with_parent(starting_service());
  std::uint32_t session = os::process_session(::getpid());
  log_helper("desktop agent started in session " + std::to_string(session));
  std::filesystem::path given = agent_pipe_path(session);
  // The folder stands in for the pipe's permissions: root's, and nobody else may change it.
  auto pipe_folder = os::make_root_owned_path(given.parent_path());
  if (!pipe_folder) {
    log_helper("can't make the pipe's permissions");
    return;
  }
  std::filesystem::path pipe = *pipe_folder / given.filename();
  if (!prepare_agent_desktops(session)) return;
  std::filesystem::path lock = pipe;
  lock += kPipeLockSuffix;
  auto listener = os::LocalListener::open(pipe, lock);
  if (!listener) {
    log_helper("can't open " + pipe.string() + " (is another agent running?)");
    return;
  }
  for (;;) {
    auto connection = listener->accept();
    if (!connection) {
      std::this_thread::sleep_for(kAcceptRetryPause);
      continue;
    }
    auto peer = connection->peer();
    // Only root's programs of this session are served; the others are closed without a verdict.
    if (!peer || peer->uid != 0 || os::process_session(peer->pid) != session) continue;
    connection->set_send_buffer(kPipeSendBufferBytes);
    // Without a thread the connection closes here, and the client tries again later.
    static_cast<void>(
        spawn_detached_thread("agent-client", [client = std::make_shared<os::LocalConnection>(std::move(*connection)),
                                               pid = peer->pid] { agent_client_thread(*client, pid); }));
  }
}

}  // namespace tavro::helper
