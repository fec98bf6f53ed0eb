// fault-relay PORT HUB_HOST:PORT PC_PUBLIC_KEY [--drop-every N] [--replay] [--reorder] [--forge]
// A UDP relay between the engine (which takes PORT as its hub endpoint) and the real hub, that
// damages the traffic on purpose:
//   --drop-every N  loses every Nth transport packet each way, and the first initiation
//   --replay        sends every transport packet twice, and each handshake message again later
//   --reorder       holds every third transport packet back until the next one has gone
//   --forge         answers each of the PC's initiations first with a forged response (right
//                   index, valid mac1, nonsense inside) and sends bit-flipped copies of packets
// Each handshake message and each fault is a JSON line; "stats" on standard input prints totals.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <map>
#include <thread>

#include "crypto/random.h"
#include "peer_modes.h"
#include "peer_output.h"
#include "wg/config_text.h"
#include "wg/messages.h"
#include "wg/tunnel_socket.h"

namespace tavro::wg::peer {
namespace {

constexpr auto kLateReplay = std::chrono::milliseconds(700);

struct Options {
  std::uint16_t port = 0;
  UdpEndpoint hub;
  crypto::PublicKey pc_public{};
  int drop_every = 0;
  bool replay = false;
  bool reorder = false;
  bool forge = false;
};

Options parse(const std::vector<std::string>& args) {
  if (args.size() < 3) usage("fault-relay takes PORT HUB_HOST:PORT PC_PUBLIC_KEY");
  Options options;
  auto port = parse_unsigned_at_most(args[0], 65535);
  auto hub = resolve_endpoint_v4(args[1]);
  auto key = parse_wg_key(args[2]);
  if (!port || !hub || !key) usage("bad fault-relay arguments");
  options.port = static_cast<std::uint16_t>(*port);
  options.hub = *hub;
  options.pc_public = crypto::PublicKey(key->array());
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--drop-every" && i + 1 < args.size()) {
      auto every = parse_unsigned_at_most(args[++i], 1000);
      if (!every || *every < 2) usage("--drop-every takes 2 to 1000");
      options.drop_every = static_cast<int>(*every);
    } else if (args[i] == "--replay") {
      options.replay = true;
    } else if (args[i] == "--reorder") {
      options.reorder = true;
    } else if (args[i] == "--forge") {
      options.forge = true;
    } else {
      usage("unknown fault-relay argument " + args[i]);
    }
  }
  return options;
}

class Relay {
 public:
  explicit Relay(Options options) : options_(options), fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.port);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      usage(std::string("fault-relay bind: ") + std::strerror(errno));
    }
  }

  void run() {
    emit({{"event", "listening"}});
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {0, POLLIN, 0}};
      ::poll(fds, 2, 20);
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        std::string line;
        if (!std::getline(std::cin, line)) return;
        if (line == "stats") emit(stats());
      }
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got >= 0) {
          UdpEndpoint source{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
          relay(crypto::Bytes(buffer.begin(), buffer.begin() + got), source);
        }
      }
      send_due_replays();
    }
  }

 private:
  void send(const crypto::Bytes& bytes, const UdpEndpoint& to) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(to.port);
    address.sin_addr.s_addr = htonl(to.address);
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }

  void count(const std::string& what) {
    ++counts_[what];
    emit({{"event", what}, {"count", counts_[what]}});
  }

  void relay(crypto::Bytes bytes, const UdpEndpoint& source) {
    bool from_hub = source == options_.hub;
    if (!from_hub) pc_ = source;
    if (!pc_) return;
    UdpEndpoint to = from_hub ? *pc_ : options_.hub;
    std::string side = from_hub ? "hub" : "pc";
    auto type = message_type(bytes);
    if (type == MessageType::HandshakeInitiation || type == MessageType::HandshakeResponse) {
      bool initiation = type == MessageType::HandshakeInitiation;
      count(std::string(initiation ? "initiation_from_" : "response_from_") + side);
      if (initiation && options_.drop_every && counts_["initiation_from_pc"] + counts_["initiation_from_hub"] == 1) {
        count("dropped_initiation");
        return;
      }
      if (initiation && !from_hub && options_.forge) forge_response(bytes);
      if (options_.replay) later_.push_back({Clock::now() + kLateReplay, bytes, to});
      send(bytes, to);
      return;
    }
    if (type != MessageType::TransportData) {
      send(bytes, to);
      return;
    }
    int& seen = transport_seen_[side];
    ++seen;
    if (options_.drop_every && seen % options_.drop_every == 0) {
      count("dropped_transport");
      return;
    }
    if (options_.forge) {
      crypto::Bytes flipped = bytes;
      flipped[16 + crypto::random_uniform(static_cast<std::uint32_t>(flipped.size() - 16))] ^= 0x01;
      send(flipped, to);
      count("forged_transport");
    }
    if (options_.reorder && seen % 3 == 0) {
      held_[side] = {bytes, to};
      count("held_back");
      return;
    }
    send(bytes, to);
    if (auto held = held_.find(side); held != held_.end()) {
      send(held->second.first, held->second.second);
      held_.erase(held);
    }
    if (options_.replay) {
      send(bytes, to);
      count("replayed_transport");
    }
  }

  // A response anyone who saw the initiation could make: its index and mac1 are right.
  void forge_response(const crypto::Bytes& initiation_bytes) {
    auto initiation = parse_initiation(initiation_bytes);
    crypto::Bytes noise(kNoiseResponseBytes);
    crypto::random_bytes(noise);
    send(build_response(crypto::random_u32(), initiation->sender_index, noise, options_.pc_public), *pc_);
    count("forged_response");
  }

  void send_due_replays() {
    while (!later_.empty() && later_.front().at <= Clock::now()) {
      send(later_.front().bytes, later_.front().to);
      later_.pop_front();
      count("replayed_handshake");
    }
  }

  json stats() {
    json event{{"event", "stats"}};
    for (const auto& [what, count] : counts_) event[what] = count;
    return event;
  }

  struct Later {
    Clock::time_point at;
    crypto::Bytes bytes;
    UdpEndpoint to;
  };

  Options options_;
  int fd_;
  std::optional<UdpEndpoint> pc_;
  std::map<std::string, int> counts_;
  std::map<std::string, int> transport_seen_;
  std::map<std::string, std::pair<crypto::Bytes, UdpEndpoint>> held_;
  std::deque<Later> later_;
};

}  // namespace

int run_fault_relay(const std::vector<std::string>& args) {
  Relay relay(parse(args));
  relay.run();
  return 0;
}

}  // namespace tavro::wg::peer
