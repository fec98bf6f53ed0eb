#include "wg/tunnel_socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/white_space.h"
#include "wg/constants.h"

namespace tavro::wg {
namespace {

constexpr std::uint32_t kMaxPort = 65535;

class UdpTunnelSocket final : public TunnelSocket {
 public:
  explicit UdpTunnelSocket(int fd) : fd_(fd) {}
  UdpTunnelSocket(const UdpTunnelSocket&) = delete;
  UdpTunnelSocket& operator=(const UdpTunnelSocket&) = delete;
  ~UdpTunnelSocket() override { ::close(fd_); }

  bool send_to(crypto::ByteView datagram, const UdpEndpoint& destination) override {
    sockaddr_in address = to_sockaddr(destination);
    ssize_t sent;
    do {
      sent = ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                      sizeof address);
    } while (sent < 0 && errno == EINTR);
    return sent >= 0;
  }

  std::optional<ReceivedPacket> receive(std::span<std::uint8_t> buffer) override {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&address), &length);
    if (got < 0 || address.sin_family != AF_INET) return std::nullopt;
    return ReceivedPacket{static_cast<std::size_t>(got), from_sockaddr(address)};
  }

  void set_read_timeout(std::chrono::milliseconds timeout) override {
    timeval value{.tv_sec = static_cast<time_t>(timeout.count() / 1000),
                  .tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
  }

 private:
  int fd_;
};

}  // namespace

sockaddr_in to_sockaddr(const UdpEndpoint& endpoint) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(endpoint.port);
  address.sin_addr.s_addr = htonl(endpoint.address);
  return address;
}

UdpEndpoint from_sockaddr(const sockaddr_in& address) {
  return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

std::expected<std::unique_ptr<TunnelSocket>, std::string> open_tunnel_socket() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  // Failures leave the system's sizes.
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof kSocketBufferBytes);
  sockaddr_in any = to_sockaddr({0, 0});
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    std::string error = std::strerror(errno);
    ::close(fd);
    return std::unexpected(error);
  }
  return std::make_unique<UdpTunnelSocket>(fd);
}

std::optional<UdpEndpoint> resolve_endpoint_v4(std::string_view text) {
  text = trim_white_space(text);
  auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string host(text.substr(0, colon));
  auto port_number = parse_unsigned_at_most(text.substr(colon + 1), kMaxPort);
  if (!port_number) return std::nullopt;
  std::string port = std::to_string(*port_number);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* results = nullptr;
  if (host.empty() || ::getaddrinfo(host.c_str(), port.c_str(), &hints, &results) != 0) {
    return std::nullopt;
  }
  std::optional<UdpEndpoint> found;
  for (addrinfo* entry = results; entry && !found; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    found = from_sockaddr(*address);
  }
  ::freeaddrinfo(results);
  return found;
}

}  // namespace tavro::wg
