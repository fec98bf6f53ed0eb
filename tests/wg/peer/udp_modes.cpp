// Plain UDP on the far side of the tunnel (the hub's namespace) and for the comparison runs
// through a wireguard-go interface:
//   udp-listen PORT [--count]   every datagram as a line; --count: only the counts, printed
//                               once a second has passed without a datagram after the first
//   udp-send [--from PORT] HOST:PORT TEXT
//   udp-pace [--from PORT] HOST:PORT RATE COUNT BYTES
//   udp-echo PORT               every datagram back to its source
//   udp-rtt HOST:PORT COUNT     1-byte echoes, the median round trip
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "datagram_stats.h"
#include "pacing.h"
#include "peer_modes.h"
#include "round_trip.h"
#include "wg/tunnel_socket.h"

namespace tavro::wg::peer {
namespace {

constexpr int kBufferBytes = 8 << 20;

class PlainSocket {
 public:
  explicit PlainSocket(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) usage(std::string("socket: ") + std::strerror(errno));
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &kBufferBytes, sizeof kBufferBytes);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &kBufferBytes, sizeof kBufferBytes);
    sockaddr_in address = to_sockaddr({0, port});
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      usage("bind port " + std::to_string(port) + ": " + std::strerror(errno));
    }
  }
  ~PlainSocket() { ::close(fd_); }

  bool send_to(crypto::ByteView bytes, const UdpEndpoint& to) {
    sockaddr_in address = to_sockaddr(to);
    return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address) >= 0;
  }
  // One datagram, or none after the time-out.
  std::optional<std::pair<std::size_t, UdpEndpoint>> receive(std::span<std::uint8_t> buffer,
                                                             std::chrono::milliseconds timeout) {
    timeval value{.tv_sec = timeout.count() / 1000, .tv_usec = timeout.count() % 1000 * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&address), &length);
    if (got < 0) return std::nullopt;
    return std::pair{static_cast<std::size_t>(got), from_sockaddr(address)};
  }

 private:
  int fd_;
};

std::uint16_t port_of(const std::string& text) {
  auto port = parse_unsigned_at_most(text, 65535);
  if (!port) usage("not a port: " + text);
  return static_cast<std::uint16_t>(*port);
}

UdpEndpoint required_endpoint(const std::string& text) {
  auto endpoint = resolve_endpoint_v4(text);
  if (!endpoint) usage("not an endpoint: " + text);
  return *endpoint;
}

int listen(const std::vector<std::string>& args) {
  if (args.empty()) usage("udp-listen takes PORT");
  bool count_only = args.size() > 1 && args[1] == "--count";
  PlainSocket socket(port_of(args[0]));
  emit({{"event", "listening"}});
  std::vector<std::uint8_t> buffer(65536);
  DatagramStats stats;
  bool any = false;
  for (;;) {
    auto got = socket.receive(buffer, std::chrono::milliseconds(1000));
    if (!got) {
      if (count_only && any) {
        json report = stats.report();
        report["process_cpu_s"] = process_cpu_seconds();
        emit(report);
        return 0;
      }
      continue;
    }
    any = true;
    crypto::ByteView payload(buffer.data(), got->first);
    if (count_only) {
      stats.note(payload);
      continue;
    }
    json event{{"event", "datagram"}, {"from", to_string(got->second)}};
    event.update(describe_payload(payload));
    emit(event);
  }
}

int echo(const std::vector<std::string>& args) {
  if (args.size() != 1) usage("udp-echo takes PORT");
  PlainSocket socket(port_of(args[0]));
  emit({{"event", "listening"}});
  std::vector<std::uint8_t> buffer(65536);
  for (;;) {
    if (auto got = socket.receive(buffer, std::chrono::milliseconds(1000))) {
      socket.send_to(crypto::ByteView(buffer.data(), got->first), got->second);
    }
  }
}

}  // namespace

int run_udp_mode(const std::string& mode, const std::vector<std::string>& given) {
  if (mode == "udp-listen") return listen(given);
  if (mode == "udp-echo") return echo(given);
  std::vector<std::string> args = given;
  std::uint16_t from_port = 0;
  if (args.size() >= 2 && args[0] == "--from") {
    from_port = port_of(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) usage(mode + " takes HOST:PORT");
  PlainSocket socket(from_port);
  UdpEndpoint destination = required_endpoint(args[0]);
  if (mode == "udp-send" && args.size() == 2) {
    emit({{"event", "sent"}, {"ok", socket.send_to(crypto::as_bytes(args[1]), destination)}});
    return 0;
  }
  if (mode == "udp-pace" && args.size() == 4) {
    double rate = std::stod(args[1]);
    std::uint64_t count = std::stoull(args[2]);
    std::size_t bytes = std::stoul(args[3]);
    emit(pace(rate, count, bytes, [&](crypto::ByteView datagram) { return socket.send_to(datagram, destination); }));
    return 0;
  }
  if (mode == "udp-rtt" && args.size() == 2) {
    int count = std::stoi(args[1]);
    std::vector<std::uint8_t> buffer(65536);
    const std::uint8_t one[] = {1};
    emit(measure_round_trips(
        count, [&] { return socket.send_to(one, destination); },
        [&](std::chrono::milliseconds limit) {
          auto got = socket.receive(buffer, limit);
          return got && got->second == destination;
        }));
    return 0;
  }
  usage("bad arguments for " + mode);
}

}  // namespace tavro::wg::peer
