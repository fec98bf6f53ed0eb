#pragma once
// A partner address typed by the user: "host" or "host:port".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/address.h"

namespace tavro::net {

struct HostPort {
  std::string host;
  std::uint16_t port = 0;
  friend bool operator==(const HostPort&, const HostPort&) = default;
};

// Splits the trimmed text at its last colon; without a colon the port is 51820. The port is
// 1 to 65535 written in decimal digits only (never a service name); an empty host or any other
// port gives none.
std::optional<HostPort> parse_typed_address(std::string_view typed);

// The first IPv4 result of the system's name resolution of the host, with the port.
std::optional<SocketAddress> resolve_ipv4(const HostPort& address);

}  // namespace tavro::net
