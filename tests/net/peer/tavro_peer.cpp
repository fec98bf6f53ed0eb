// A headless partner for end-to-end tests: runs the real session thread and reports what the
// UI would see as one JSON object a line on standard output.
//   tavro-peer serve --password PW [--home DIR]
//   tavro-peer connect ID PW [--home DIR] [--save-frames DIR]
//   tavro-peer flood IP PORT FROM_IP PER_SECOND SECONDS
//   tavro-peer relay-files --home DIR
//   tavro-peer agent-capture
//   tavro-peer helper-action SWITCH
// Commands on standard input, one a line: chat TEXT, move X Y, button N 1|0, wheel D,
// key VK 1|0, allow-input 1|0, connect ID PW, bye. End of input closes the session thread as
// a closing window does. --relay (with --home) starts the relay client with the built-in relay
// URL as the window does and hands its link to the session thread; its state is reported as
// "relay" events, and relay-join, relay-reset, relay-check and relay-import FILE send its
// commands. relay-files tells what the relay state files in DIR's data folder hold. A partner streams the screen of the
// display in DISPLAY and injects input there;
// --save-frames keeps the latest picture received as DIR/latest.png. flood sends garbage first
// handshake messages from FROM_IP at the given rate, as a hostile sender would, and ends.
// agent-capture asks the desktop agent of its session (DISPLAY) for one picture, as the screen
// sender does, and tells what came back and whether the agent turned it away. helper-action
// runs what an action button of the admin screens window runs for the helper switch (through
// the elevation prompt unless this is root) and tells the message the window would show.
// The helper switches (--service, --desktop-agent, --install-helper, --uninstall-helper) run
// the helper modes as the real executable does, so a copy of tavro-peer can be installed as
// the helper and its agent serves tavro-peer partners.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "crypto/random.h"
#include "crypto/x25519.h"
#include "helper/agent_client.h"
#include "helper/elevated.h"
#include "helper/helper_modes.h"
#include "identity/data_dir.h"
#include "identity/id.h"
#include "identity/identity.h"
#include "net/session_thread.h"
#include "net/udp_socket.h"
#include "net/wire.h"
#include "os/process_end.h"
#include "relay/constants.h"
#include "relay/relay_client.h"
#include "relay/state_files.h"
#include "ui/decide/app_layout.h"
#include "ui/shell/picture_file.h"
#include "wg/config_text.h"

namespace {

using namespace tavro;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

const Clock::time_point started = Clock::now();

void emit(json event) {
  static std::mutex mutex;
  event["ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  std::lock_guard lock(mutex);
  std::cout << event.dump() << std::endl;
}

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "tavro-peer: " << problem << "\n"
            << "usage: tavro-peer serve --password PW [--home DIR]\n"
            << "       tavro-peer connect ID PW [--home DIR] [--save-frames DIR]\n"
            << "       tavro-peer flood IP PORT FROM_IP PER_SECOND SECONDS\n"
            << "       tavro-peer relay-files --home DIR\n"
            << "       tavro-peer agent-capture\n"
            << "       tavro-peer helper-action SWITCH\n"
            << "options: --relay (with --home)\n";
  std::exit(2);
}

sockaddr_in ipv4_address(const std::string& ip, int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1) usage("not an IPv4 address: " + ip);
  return address;
}

// Garbage first messages in bursts every 10 ms; each costs the receiver a key exchange
// unless it is dropped first.
int flood(int argc, char** argv) {
  if (argc != 7) usage("flood takes IP PORT FROM_IP PER_SECOND SECONDS");
  sockaddr_in target = ipv4_address(argv[2], std::atoi(argv[3]));
  sockaddr_in from = ipv4_address(argv[4], 0);
  int per_burst = std::max(1, std::atoi(argv[5]) / 100);
  auto until = Clock::now() + std::chrono::seconds(std::atoi(argv[6]));
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)
    usage("cannot bind to " + std::string(argv[4]));
  long sent = 0;
  crypto::Bytes noise(108);
  for (auto burst = Clock::now(); burst < until; burst += std::chrono::milliseconds(10)) {
    std::this_thread::sleep_until(burst);
    for (int i = 0; i < per_burst; ++i) {
      crypto::random_bytes(noise);
      crypto::Bytes datagram = net::build_handshake_init(crypto::random_u32(), noise);
      sent +=
          ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target) > 0;
    }
  }
  ::close(fd);
  emit({{"event", "flooded"}, {"sent", sent}});
  return 0;
}

int agent_capture_once() {
  helper::AgentCapture capture = helper::agent_capture(64, 64);
  const char* reply = std::holds_alternative<platform::RgbFrame>(capture)     ? "frame"
                      : std::holds_alternative<helper::AgentNoFrame>(capture) ? "no-frame"
                                                                              : "unavailable";
  emit({{"event", "agent"}, {"reply", reply}, {"refused", helper::agent_refused()}});
  return 0;
}

int helper_action_once(const std::string& helper_switch) {
  helper::SharedHelperStatus status = helper::make_helper_status();
  helper::helper_action_thread(helper_switch, "done", status);
  emit({{"event", "helper-action"}, {"message", status->snapshot().message}});
  return 0;
}

struct Options {
  bool serve = false;
  bool relay = false;
  bool files = false;
  std::string password;
  std::optional<identity::Id> partner_id;
  std::optional<std::string> home;
  std::optional<std::string> save_frames;
};

Options parse_options(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options options;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--home" || args[i] == "--password" || args[i] == "--save-frames") {
      if (i + 1 >= args.size()) usage(args[i] + " needs a value");
      if (args[i] == "--home") {
        options.home = args[i + 1];
      } else if (args[i] == "--save-frames") {
        options.save_frames = args[i + 1];
      } else {
        options.password = args[i + 1];
      }
      ++i;
    } else if (args[i] == "--relay") {
      options.relay = true;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.empty()) usage("no mode");
  if (positional[0] == "serve") {
    if (positional.size() != 1 || options.password.empty()) usage("serve takes --password PW");
    options.serve = true;
  } else if (positional[0] == "relay-files") {
    if (!options.home) usage("relay-files takes --home DIR");
    options.files = true;
  } else if (positional[0] == "connect") {
    if (positional.size() != 3) usage("connect takes ID and PW");
    options.partner_id = identity::parse_typed_id(positional[1]);
    if (!options.partner_id) usage("not a nine-digit ID: " + positional[1]);
    options.password = positional[2];
  } else {
    usage("unknown mode " + positional[0]);
  }
  if (options.relay && !options.home) usage("--relay needs --home");
  return options;
}

identity::Identity make_identity(const Options& options) {
  if (options.home) {
    ::setenv("HOME", options.home->c_str(), 1);
    ::unsetenv("APPDATA");
    return identity::load_or_create_identity(true);
  }
  auto pair = crypto::generate_keypair();
  if (!pair) usage("no key pair");
  return identity::Identity{pair->private_key, pair->public_key};
}

std::optional<net::NetCommand> parse_command(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  auto flag = [](int value) { return value != 0; };
  if (word == "chat") {
    std::string text = line.size() > 5 ? line.substr(5) : "";
    return net::NetCommand{net::NetCommand::SendChat{text}};
  }
  if (word == "bye") return net::NetCommand{net::NetCommand::Disconnect{}};
  if (word == "connect") {
    std::string id_text, password;
    if (!(in >> id_text >> password)) return std::nullopt;
    auto id = identity::parse_typed_id(id_text);
    if (!id) return std::nullopt;
    return net::NetCommand{net::NetCommand::Connect{*id, password, std::nullopt}};
  }
  net::InputEvent event{net::InputEvent::PointerMove{}};
  if (word == "move") {
    float x, y;
    if (!(in >> x >> y)) return std::nullopt;
    event.action = net::InputEvent::PointerMove{x, y};
  } else if (word == "button") {
    int button, pressed;
    if (!(in >> button >> pressed) || button < 0 || button > 255) return std::nullopt;
    event.action = net::InputEvent::Button{static_cast<std::uint8_t>(button), flag(pressed)};
  } else if (word == "wheel") {
    int delta;
    if (!(in >> delta) || delta < -32768 || delta > 32767) return std::nullopt;
    event.action = net::InputEvent::Wheel{static_cast<std::int16_t>(delta)};
  } else if (word == "key") {
    int vk, pressed;
    if (!(in >> vk >> pressed) || vk < 0 || vk > 65535) return std::nullopt;
    event.action = net::InputEvent::Key{static_cast<std::uint16_t>(vk), flag(pressed)};
  } else {
    return std::nullopt;
  }
  return net::NetCommand{net::NetCommand::Input{event}};
}

json status_event(const net::SessionState& session) {
  static const char* names[] = {"Idle", "Searching", "Handshaking", "Controlling", "Controlled", "Failed"};
  const net::SessionStatus& status = session.status;
  json event{{"event", "status"}, {"status", names[status.state.index()]}};
  if (auto* idle = std::get_if<net::SessionStatus::Idle>(&status.state); idle && idle->reason)
    event["text"] = *idle->reason;
  if (auto* failed = std::get_if<net::SessionStatus::Failed>(&status.state)) event["text"] = failed->text;
  // What the session bar of a controlled window adds to its title.
  if (status.is<net::SessionStatus::Controlled>()) event["suffix"] = ui::relay_suffix(session.partner_addr);
  return event;
}

json relay_event(const relay::RelayStatus& status) {
  static const char* names[] = {"NotJoined", "Joining", "Connecting", "Online", "Retrying", "Failed"};
  json event{{"event", "relay"}, {"state", names[status.state.state.index()]}, {"imported", status.imported}};
  if (auto* retrying = std::get_if<relay::RelayState::Retrying>(&status.state.state)) event["text"] = retrying->text;
  if (auto* failed = std::get_if<relay::RelayState::Failed>(&status.state.state)) event["text"] = failed->text;
  if (status.notice) event["notice"] = *status.notice;
  if (status.partner_id) event["partner_id"] = *status.partner_id;
  if (status.address) event["address"] = wg::format_ipv4(*status.address);
  return event;
}

bool same_relay_view(const relay::RelayStatus& a, const relay::RelayStatus& b) {
  return a.state == b.state && a.notice == b.notice && a.partner_id == b.partner_id && a.address == b.address &&
         a.imported == b.imported;
}

std::optional<relay::RelayCommand> parse_relay_command(const std::string& line) {
  if (line == "relay-join") return relay::RelayCommand{relay::RelayCommand::Join{}};
  if (line == "relay-reset") return relay::RelayCommand{relay::RelayCommand::Reset{}};
  if (line == "relay-check") return relay::RelayCommand{relay::RelayCommand::CheckServer{}};
  if (line.starts_with("relay-import ")) {
    std::ifstream file(line.substr(13), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return relay::RelayCommand{relay::RelayCommand::Import{text.str()}};
  }
  return std::nullopt;
}

// What the state files of the data folder hold, as the relay client would read them.
int relay_files(const Options& options) {
  ::setenv("HOME", options.home->c_str(), 1);
  ::unsetenv("APPDATA");
  relay::StateFolder files{identity::data_dir(), &relay::relay_user_protection()};
  json event{{"event", "relay_files"}};
  if (auto text = relay::read_protected_file(files, relay::kConfigFileName)) {
    auto config = wg::parse_tunnel_config(*text);
    event["config"] = config ? json(config->device_id.value_or("")) : json("unparsable");
  }
  if (auto text = relay::read_protected_file(files, relay::kDeviceFileName)) {
    auto identity = relay::parse_device_file(*text);
    event["device"] = identity ? json(identity->device_id) : json("unparsable");
    if (identity) event["partner_id"] = identity->partner_id;
  }
  emit(event);
  return 0;
}

// Written beside and renamed, so a reader never sees half a picture.
void save_frame(const std::string& folder, const net::RemoteFrame& frame) {
  ui::RgbaImage image{.width = static_cast<std::uint32_t>(frame.width),
                      .height = static_cast<std::uint32_t>(frame.height),
                      .pixels = frame.rgba};
  std::string partial = folder + "/.latest-partial.png";
  if (auto written = ui::write_picture(partial, image); !written) {
    std::cerr << "tavro-peer: " << written.error() << "\n";
    return;
  }
  std::rename(partial.c_str(), (folder + "/latest.png").c_str());
}

// A new picture as a "frame" event; saved first, so a script that reads the picture on the event
// finds it written, and "taken_ms" tells when it came (before the save).
void emit_frame(const net::SessionState& now, const Options& options) {
  auto taken = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  if (options.save_frames) save_frame(*options.save_frames, *now.frame);
  emit({{"event", "frame"},
        {"seq", now.frame_seq},
        {"width", now.frame->width},
        {"height", now.frame->height},
        {"taken_ms", taken}});
}

// The partner's chat as the chat panel lists it: a "chat" event for each new line, and a
// "chat_log" event with all their lines in the order shown whenever that order changes.
void report_chat(const net::SessionState& now, std::vector<net::ChatLine>& shown) {
  std::vector<net::ChatLine> partner;
  for (const net::ChatLine& line : now.chat) {
    if (!line.from_me) partner.push_back(line);
  }
  if (partner == shown) return;
  json texts = json::array();
  for (const net::ChatLine& line : partner) {
    if (std::ranges::find(shown, line) == shown.end()) emit({{"event", "chat"}, {"text", line.text}});
    texts.push_back(line.text);
  }
  emit({{"event", "chat_log"}, {"texts", texts}});
  shown = std::move(partner);
}

struct Wake {
  std::mutex mutex;
  std::condition_variable changed;
  bool pending = false;
  void wake() {
    {
      std::lock_guard lock(mutex);
      pending = true;
    }
    changed.notify_one();
  }
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return pending; });
    pending = false;
  }
};

// What the loop that reports the session and the thread that reads commands share.
struct Peer {
  explicit Peer(Options options) : options(std::move(options)) {}

  Options options;
  identity::Id own_id = 0;
  std::shared_ptr<Wake> wake = std::make_shared<Wake>();
  std::optional<relay::RelayCommandSender> relay_commands;
  relay::SharedRelayStatus relay_status = relay::make_relay_status();
  std::optional<net::NetCommandSender> sender;
  net::SessionShared shared;
  std::atomic<bool> input_closed = false;
  std::atomic<bool> ready = false;
};

// The relay client (with --relay) and the session thread, both waking the report loop.
void start_session(Peer& peer) {
  identity::Identity identity = make_identity(peer.options);
  peer.own_id = identity::id_from_public_key(identity.public_key);
  auto wake = peer.wake;
  std::optional<relay::RelayLink> link;
  if (peer.options.relay) {
    relay::RelayHandle handle = relay::start_relay(
        identity::data_dir(), std::string(relay::kRelayServiceUrl), [wake] { wake->wake(); },
        relay::system_relay_environment(net::local_ipv4));
    peer.relay_commands = std::move(handle.commands);
    peer.relay_status = std::move(handle.status);
    link.emplace(std::move(handle.link));
  }
  auto [commands, shared] = net::spawn_tunnel_thread(
      std::move(identity), peer.options.serve ? peer.options.password : "", std::move(link), [wake] { wake->wake(); });
  peer.sender.emplace(std::move(commands));
  peer.shared = std::move(shared);
}

// Standard input, once the socket is open; its end closes the session thread.
void read_commands(Peer& peer) {
  while (!peer.ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (peer.options.partner_id)
    peer.sender->send({net::NetCommand::Connect{*peer.options.partner_id, peer.options.password, std::nullopt}});
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    if (line == "allow-input 0" || line == "allow-input 1") {
      bool allow = line.back() == '1';
      peer.shared->with([&](net::SessionState& state) { state.allow_input = allow; });
      emit({{"event", "allow_input"}, {"allow", allow}});
      continue;
    }
    if (auto relay_command = parse_relay_command(line)) {
      if (peer.relay_commands) peer.relay_commands->send(std::move(*relay_command));
    } else if (auto command = parse_command(line)) {
      peer.sender->send(std::move(*command));
    } else {
      std::cerr << "tavro-peer: not a command: " << line << "\n";
    }
  }
  peer.sender.reset();  // the session thread ends the session with bye and returns
  peer.relay_commands.reset();
  peer.input_closed = true;
  peer.wake->wake();
}

// Each change of the shared records as events, until the input is closed.
void report_session(Peer& peer) {
  net::SessionState last;
  last.password = peer.options.serve ? peer.options.password : "";
  std::vector<net::ChatLine> chat_shown;
  bool announced = false;
  std::optional<relay::RelayStatus> last_relay;
  for (;;) {
    peer.wake->wait();
    net::SessionState now = peer.shared->with([](net::SessionState& state) {
      net::SessionState copy = state;
      state.frame.reset();
      return copy;
    });
    if (!announced && now.local_port) {
      emit({{"event", "ready"}, {"id", peer.own_id}, {"port", *now.local_port}});
      announced = true;
      peer.ready = true;
    }
    if (!(now.status == last.status)) emit(status_event(now));
    if (peer.options.relay) {
      relay::RelayStatus relay_now = relay::relay_status_snapshot(peer.relay_status);
      if (!last_relay || !same_relay_view(*last_relay, relay_now)) emit(relay_event(relay_now));
      last_relay = std::move(relay_now);
    }
    if (!announced && now.status.is<net::SessionStatus::Failed>()) {
      std::cout.flush();
      std::_Exit(1);  // no socket: the input thread still waits for one
    }
    if (now.password != last.password) emit({{"event", "password"}, {"password", now.password}});
    report_chat(now, chat_shown);
    if (now.frame_seq != last.frame_seq && now.frame) emit_frame(now, peer.options);
    last = std::move(now);
    if (peer.input_closed) break;
  }
}

int run_peer(int argc, char** argv) {
  if (argc >= 2) {
    if (auto mode = helper::helper_mode_from_switch(argv[1])) return helper::run_helper_mode(*mode);
  }
  if (argc > 1 && std::string(argv[1]) == "flood") return flood(argc, argv);
  if (argc == 2 && std::string(argv[1]) == "agent-capture") return agent_capture_once();
  if (argc == 3 && std::string(argv[1]) == "helper-action") return helper_action_once(argv[2]);
  Peer peer(parse_options(argc, argv));
  if (peer.options.files) return relay_files(peer.options);
  start_session(peer);
  std::thread input([&] { read_commands(peer); });
  report_session(peer);
  input.join();
  // Give the session thread a moment to send its bye before the process ends.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return 0;
}

}  // namespace

// As the window does: the session and relay threads still running are not waited for.
int main(int argc, char** argv) { os::end_process(run_peer(argc, argv)); }
