#pragma once
// An IPv4 address and UDP port: a hub endpoint, or the source of a datagram inside the tunnel.
#include <compare>
#include <cstdint>
#include <string>

#include "wg/ipv4_net.h"

namespace tavro::wg {

struct UdpEndpoint {
  std::uint32_t address = 0;  // host order
  std::uint16_t port = 0;

  friend auto operator<=>(const UdpEndpoint&, const UdpEndpoint&) = default;
};

// "a.b.c.d:port".
inline std::string to_string(const UdpEndpoint& endpoint) {
  return format_ipv4(endpoint.address) + ":" + std::to_string(endpoint.port);
}

}  // namespace tavro::wg
