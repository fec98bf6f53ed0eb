// The tests' own relay service: HTTPS with JSON, run in the hub's network namespace beside
// wireguard-go. /enroll adds the PC to the hub with `wg set`, /me tells or forgets it,
// /connect answers from the hub's latest handshakes and opens a short-lived forward path as an
// element of an nft set, /health says it is up.
//   test-relay-service --cert FILE --key FILE --listen ADDRESS --hub-if NAME --hub-pub KEY
//                      --nft-table NAME [--port N] [--endpoint TEXT]
// Standard input, one line each, acknowledged by an "ok" event:
//   fail METHOD PATH STATUS COUNT   the next COUNT such requests get that status
//   reply METHOD PATH JSON          the next such request gets this body with status 200
// Every request is reported as a "request" event; nothing in the output shows a token.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace {

using nlohmann::json;

constexpr std::uint16_t kPartnerPort = 51820;
constexpr int kPathSeconds = 60;
constexpr long kOnlineWithinSeconds = 180;
constexpr std::uint32_t kFirstPartnerId = 12'345'001;  // shown with a leading zero

std::mutex output_mutex;

void emit(const json& event) {
  std::lock_guard lock(output_mutex);
  std::cout << event.dump() << std::endl;
}

// Runs a program with its arguments (no shell) and returns what it printed; none when it failed.
std::optional<std::string> run(const std::vector<std::string>& arguments) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t got; spawned == 0 && (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, got);
  ::close(pipe_fds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

struct Device {
  std::string device_id;
  std::uint32_t partner_id = 0;
  std::string public_key;
  std::string ip;
};

struct Fault {
  std::string method;
  std::string path;
  int status = 200;
  std::optional<std::string> body;
};

struct Options {
  std::string cert, key, listen, hub_if, hub_pub, nft_table;
  int port = 443;
  std::string endpoint;
};

class Relay {
 public:
  explicit Relay(Options options) : options_(std::move(options)) {}

  void add_fault(Fault fault, int count) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < count; ++i) faults_.push_back(fault);
  }

  // A fault asked for this request, taken off the list.
  std::optional<Fault> take_fault(const std::string& method, const std::string& path) {
    std::lock_guard lock(mutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
      if (it->method == method && it->path == path) {
        Fault fault = *it;
        faults_.erase(it);
        return fault;
      }
    }
    return std::nullopt;
  }

  void enroll(const httplib::Request& request, httplib::Response& response) {
    json body = json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("public_key") || !body["public_key"].is_string() ||
        body["public_key"].get<std::string>().size() != 44) {
      return answer(response, 400, {{"error", "public_key"}});
    }
    std::string key = body["public_key"];
    std::lock_guard lock(mutex_);
    for (const auto& [token, device] : devices_) {
      if (device.public_key == key) return answer(response, 409, {{"error", "key taken"}});
    }
    std::uint32_t number = next_device_++;
    Device device{"dev-" + std::to_string(number), kFirstPartnerId + number, key,
                  "10.10.0." + std::to_string(2 + number)};
    if (!run({"wg", "set", options_.hub_if, "peer", key, "allowed-ips", device.ip + "/32"})) {
      return answer(response, 500, {{"error", "wg set"}});
    }
    std::string token = "tok-" + std::to_string(number) + "-" + std::to_string(std::rand());
    char partner[16];
    std::snprintf(partner, sizeof partner, "%09u", device.partner_id);
    json reply{{"device_token", token},
               {"device_id", device.device_id},
               {"partner_id", partner},
               {"assigned_ip", device.ip},
               {"server_pubkey", options_.hub_pub}};
    if (!options_.endpoint.empty()) reply["endpoint"] = options_.endpoint;
    devices_[token] = device;
    emit({{"event", "enrolled"}, {"partner_id", device.partner_id}, {"ip", device.ip}});
    answer(response, 200, reply);
  }

  void me(const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    auto found = devices_.find(bearer(request));
    if (found == devices_.end()) return answer(response, 401, {{"error", "unknown"}});
    if (request.method == "DELETE") {
      run({"wg", "set", options_.hub_if, "peer", found->second.public_key, "remove"});
      emit({{"event", "removed"}, {"partner_id", found->second.partner_id}});
      devices_.erase(found);
      response.status = 204;
      return;
    }
    answer(response, 200, {{"device_id", found->second.device_id}, {"partner_id", found->second.partner_id}});
  }

  void connect(const httplib::Request& request, httplib::Response& response) {
    json body = json::parse(request.body, nullptr, false);
    std::lock_guard lock(mutex_);
    auto asking = devices_.find(bearer(request));
    if (asking == devices_.end()) return answer(response, 401, {{"error", "unknown"}});
    if (!body.is_object() || !body.contains("partner_id") || !body["partner_id"].is_string()) {
      return answer(response, 400, {{"error", "partner_id"}});
    }
    std::string wanted = body["partner_id"];
    const Device* partner = nullptr;
    for (const auto& [token, device] : devices_) {
      char padded[16];
      std::snprintf(padded, sizeof padded, "%09u", device.partner_id);
      if (wanted == padded) partner = &device;
    }
    if (partner == &asking->second) return answer(response, 400, {{"error", "own"}});
    if (!partner || !online(partner->public_key)) return answer(response, 404, {{"error", "offline"}});
    if (!online(asking->second.public_key)) return answer(response, 200, {{"you_online", false}});
    std::string element = asking->second.ip + " . " + partner->ip + " . " + std::to_string(kPartnerPort) + " timeout " +
                          std::to_string(kPathSeconds) + "s";
    if (!run({"nft", "add", "element", "inet", options_.nft_table, "paths", "{ " + element + " }"})) {
      return answer(response, 500, {{"error", "nft"}});
    }
    emit({{"event", "path"}, {"from", asking->second.ip}, {"to", partner->ip}});
    answer(response, 200,
           {{"you_online", true}, {"partner_ip", partner->ip}, {"port", kPartnerPort}, {"protocols", {"udp"}}});
  }

 private:
  static void answer(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
  }

  static std::string bearer(const httplib::Request& request) {
    std::string value = request.get_header_value("Authorization");
    return value.starts_with("Bearer ") ? value.substr(7) : std::string();
  }

  // The hub's last handshake with that key is under 180 s old.
  bool online(const std::string& key) const {
    auto shown = run({"wg", "show", options_.hub_if, "latest-handshakes"});
    if (!shown) return false;
    std::istringstream lines(*shown);
    std::string peer;
    long seconds = 0;
    long now = static_cast<long>(std::time(nullptr));
    while (lines >> peer >> seconds) {
      if (peer == key) return seconds > 0 && now - seconds < kOnlineWithinSeconds;
    }
    return false;
  }

  Options options_;
  std::mutex mutex_;
  std::map<std::string, Device> devices_;
  std::deque<Fault> faults_;
  std::uint32_t next_device_ = 0;
};

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--cert")
      options.cert = value;
    else if (name == "--key")
      options.key = value;
    else if (name == "--listen")
      options.listen = value;
    else if (name == "--hub-if")
      options.hub_if = value;
    else if (name == "--hub-pub")
      options.hub_pub = value;
    else if (name == "--nft-table")
      options.nft_table = value;
    else if (name == "--port")
      options.port = std::atoi(value.c_str());
    else if (name == "--endpoint")
      options.endpoint = value;
    else {
      std::cerr << "test-relay-service: unknown option " << name << "\n";
      std::exit(2);
    }
  }
  if (options.cert.empty() || options.key.empty() || options.listen.empty() || options.hub_if.empty()) {
    std::cerr << "test-relay-service: --cert, --key, --listen and --hub-if are needed\n";
    std::exit(2);
  }
  return options;
}

void read_commands(Relay& relay) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string word, method, path;
    in >> word >> method >> path;
    if (word == "fail") {
      int status = 0, count = 1;
      in >> status >> count;
      relay.add_fault({method, path, status, std::nullopt}, count);
    } else if (word == "reply") {
      std::string body;
      std::getline(in >> std::ws, body);
      relay.add_fault({method, path, 200, body}, 1);
    } else {
      std::cerr << "test-relay-service: not a command: " << line << "\n";
      continue;
    }
    emit({{"event", "ok"}, {"line", line}});
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  Relay relay(options);
  httplib::SSLServer server(options.cert.c_str(), options.key.c_str());
  if (!server.is_valid()) {
    std::cerr << "test-relay-service: the certificate or key cannot be read\n";
    return 1;
  }
  server.set_pre_routing_handler([&](const httplib::Request& request, httplib::Response& response) {
    emit({{"event", "request"},
          {"method", request.method},
          {"path", request.path},
          {"token", request.has_header("Authorization")},
          {"agent", request.get_header_value("User-Agent")}});
    auto fault = relay.take_fault(request.method, request.path);
    if (!fault) return httplib::Server::HandlerResponse::Unhandled;
    response.status = fault->status;
    response.set_content(fault->body.value_or(json{{"error", "asked for"}}.dump()), "application/json");
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Post("/enroll", [&](const auto& request, auto& response) { relay.enroll(request, response); });
  server.Get("/me", [&](const auto& request, auto& response) { relay.me(request, response); });
  server.Delete("/me", [&](const auto& request, auto& response) { relay.me(request, response); });
  server.Post("/connect", [&](const auto& request, auto& response) { relay.connect(request, response); });
  server.Get("/health",
             [](const auto&, auto& response) { response.set_content(R"({"ok":true})", "application/json"); });

  if (!server.bind_to_port(options.listen, options.port)) {
    std::cerr << "test-relay-service: cannot listen on " << options.listen << ":" << options.port << "\n";
    return 1;
  }
  std::thread commands([&] { read_commands(relay); });
  commands.detach();
  emit({{"event", "ready"}});
  server.listen_after_bind();
  return 0;
}
