#pragma once
// A relay client turned by hand: a scripted relay service behind the transport, a manual
// clock, engines that run no thread, and its state files in a folder of the test's own,
// sealed under a protection key of the test's own.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "relay/relay_client.h"
#include "support/temp_dir.h"
#include "wg/ipv4_net.h"
#include "wg/support/memory_udp.h"
#include "wg/support/test_engines.h"

namespace tavro::relay::test {

inline std::uint32_t ip(std::string_view text) { return *wg::parse_ipv4_address(text); }

struct SeenRequest {
  HttpRequest request;
};

// Answers are scripted per "METHOD PATH"; without a script a path answers 404.
class ScriptedRelay {
 public:
  using Answer = std::expected<HttpReply, std::string>;

  void script(const std::string& method_path, Answer answer, int times = 1);
  // The default answer once the scripted ones are used up.
  void always(const std::string& method_path, Answer answer);
  HttpTransport transport();
  std::vector<HttpRequest> requests(const std::string& method_path = "") const;

 private:
  Answer answer(const HttpRequest& request);

  mutable std::mutex mutex_;
  std::map<std::string, std::deque<Answer>> scripted_;
  std::map<std::string, Answer> always_;
  std::vector<HttpRequest> seen_;
};

HttpReply json_reply(std::uint16_t status, const std::string& body);
// A good "/enroll" reply for the address and Partner ID.
std::string enroll_body(const std::string& device_id, const std::string& address = "10.10.0.2",
                        const std::string& partner_id = "012345678", const std::string& token = "tok-1");

class FakeRelayClient {
 public:
  FakeRelayClient();

  RelayThreadState& state() { return *parts_.state; }
  RelayHandle& handle() { return parts_.handle; }
  RelayStatus status() { return relay_status_snapshot(parts_.handle.status); }
  RelayState relay_state() { return status().state; }
  void command(RelayCommand command) { handle_relay_command(state(), command); }
  // The engine in the tunnel slot, if any.
  std::shared_ptr<wg::WireGuardEngine> engine() { return parts_.handle.link.tunnel_slot->snapshot(); }
  void set_last_handshake(std::optional<Instant> at);

  // Writes a state file as the client would.
  void write_file(std::string_view name, const std::string& text);
  std::optional<std::string> read_file(std::string_view name);
  bool exists(std::string_view name) const;

  ScriptedRelay relay;
  wg::test::ManualClock clock;
  wg::test::MemoryUdp network;
  testing::TempDir home;
  std::optional<std::uint32_t> local_address;
  std::vector<std::chrono::milliseconds> sleeps;
  std::vector<wg::WireGuardConfig> started;
  std::vector<std::vector<wg::UdpEndpoint>> started_candidates;
  std::optional<std::string> engine_failure;
  int repaints = 0;
  std::unique_ptr<os::UserProtection> protection;
  std::filesystem::path folder;

 private:
  RelayParts parts_;
};

}  // namespace tavro::relay::test
