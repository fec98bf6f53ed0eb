#include "relay/fake_relay.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "wg/ipv4_net.h"

namespace tavro::relay::test {
namespace {

std::string key_of(const HttpRequest& request) {
  std::string path = request.url.substr(request.url.find('/', std::string("https://").size()));
  return request.method + " " + path;
}

}  // namespace

void ScriptedRelay::script(const std::string& method_path, Answer answer, int times) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < times; ++i) scripted_[method_path].push_back(answer);
}

void ScriptedRelay::always(const std::string& method_path, Answer answer) {
  std::lock_guard lock(mutex_);
  always_.insert_or_assign(method_path, std::move(answer));
}

ScriptedRelay::Answer ScriptedRelay::answer(const HttpRequest& request) {
  std::lock_guard lock(mutex_);
  seen_.push_back(request);
  std::string key = key_of(request);
  if (auto found = scripted_.find(key); found != scripted_.end() && !found->second.empty()) {
    Answer next = found->second.front();
    found->second.pop_front();
    return next;
  }
  if (auto found = always_.find(key); found != always_.end()) return found->second;
  return json_reply(404, "{}");
}

HttpTransport ScriptedRelay::transport() {
  return [this](const HttpRequest& request) { return answer(request); };
}

std::vector<HttpRequest> ScriptedRelay::requests(const std::string& method_path) const {
  std::lock_guard lock(mutex_);
  std::vector<HttpRequest> matching;
  for (const HttpRequest& request : seen_) {
    if (method_path.empty() || key_of(request) == method_path) matching.push_back(request);
  }
  return matching;
}

HttpReply json_reply(std::uint16_t status, const std::string& body) { return HttpReply{status, body, false}; }

std::string enroll_body(const std::string& device_id, const std::string& address, const std::string& partner_id,
                        const std::string& token) {
  Json body{{"device_token", token},
            {"device_id", device_id},
            {"partner_id", partner_id},
            {"assigned_ip", address},
            {"server_pubkey", wg::key_to_base64(wg::test::pc_config().peer_public_key.array())},
            {"endpoint", "192.168.1.1:51824"}};
  return body.dump();
}

FakeRelayClient::FakeRelayClient()
    : protection(std::make_unique<os::UserProtection>(home / "protect.key", os::process_owner())),
      folder(home / "data"),
      parts_(make_relay(
          folder, "https://relay.test/", [this] { ++repaints; },
          RelayEnvironment{
              .agent = relay.transport(),
              .now = [this] { return clock.now(); },
              .sleep = [this](std::chrono::milliseconds pause) { sleeps.push_back(pause); },
              .local_ipv4 = [this] { return local_address; },
              .resolve = [](std::string_view text) -> std::optional<wg::UdpEndpoint> {
                // Numeric endpoints only: a test resolves no names.
                auto colon = text.rfind(':');
                if (colon == std::string_view::npos) return std::nullopt;
                auto address = wg::parse_ipv4_address(text.substr(0, colon));
                auto port = wg::parse_unsigned_at_most(text.substr(colon + 1), 65535);
                if (!address || !port) return std::nullopt;
                return wg::UdpEndpoint{*address, static_cast<std::uint16_t>(*port)};
              },
              .start_engine = [this](wg::WireGuardConfig config, std::vector<wg::UdpEndpoint> candidates,
                                     Sender<wg::TunnelDatagram> datagrams)
                  -> std::expected<std::shared_ptr<wg::WireGuardEngine>, std::string> {
                started.push_back(config);
                started_candidates.push_back(candidates);
                if (engine_failure) return std::unexpected(*engine_failure);
                if (candidates.empty()) candidates.push_back(wg::test::kHubEndpoint);
                return wg::make_engine(std::move(config), std::move(candidates), std::move(datagrams),
                                       wg::EngineIo{network.bind(wg::test::kPcEndpoint), clock.engine_clock(), {}});
              },
              .protection = nullptr,
          })) {
  parts_.state->env.protection = protection.get();
  parts_.state->files.protection = protection.get();
}

void FakeRelayClient::set_last_handshake(std::optional<Instant> at) {
  auto running = engine();
  ASSERT_TRUE(running);
  running->status->with([&](wg::WireGuardStatus& status) { status.last_handshake = at; });
}

void FakeRelayClient::write_file(std::string_view name, const std::string& text) {
  StateFolder files{folder, protection.get()};
  ASSERT_TRUE(write_protected_file(files, name, text));
}

std::optional<std::string> FakeRelayClient::read_file(std::string_view name) {
  return read_protected_file(StateFolder{folder, protection.get()}, name);
}

bool FakeRelayClient::exists(std::string_view name) const { return std::filesystem::exists(folder / name); }

}  // namespace tavro::relay::test
