#pragma once
// IP addresses and socket addresses of partners, IPv4 or IPv6, as plain values.
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace tavro::net {

// An IPv4 address as a number in host order (10.0.0.1 is 0x0A000001).
using Ipv4 = std::uint32_t;

struct IpAddress {
  bool is_v6 = false;
  std::array<std::uint8_t, 16> bytes{};  // IPv4: the first four, in network order

  static IpAddress v4(Ipv4 address);
  std::optional<Ipv4> ipv4() const;
  friend auto operator<=>(const IpAddress&, const IpAddress&) = default;
};

struct SocketAddress {
  IpAddress ip;
  std::uint16_t port = 0;

  static SocketAddress v4(Ipv4 address, std::uint16_t port) { return {IpAddress::v4(address), port}; }
  friend auto operator<=>(const SocketAddress&, const SocketAddress&) = default;
};

// Dotted decimal for IPv4, the usual compressed form for IPv6.
std::string to_string(const IpAddress& address);
// "a.b.c.d:port", or "[v6]:port".
std::string to_string(const SocketAddress& address);

std::optional<SocketAddress> from_sockaddr(const sockaddr_storage& storage);
socklen_t to_sockaddr(const SocketAddress& address, sockaddr_storage& storage);

constexpr Ipv4 ipv4_of(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return (Ipv4(a) << 24) | (Ipv4(b) << 16) | (Ipv4(c) << 8) | Ipv4(d);
}

}  // namespace tavro::net
