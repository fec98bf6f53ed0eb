#include "net/typed_address.h"

#include <netdb.h>

#include <charconv>
#include <cstring>

#include "net/constants.h"

namespace tavro::net {

std::optional<HostPort> parse_typed_address(std::string_view typed) {
  auto colon = typed.rfind(':');
  if (colon == std::string_view::npos) {
    if (typed.empty()) return std::nullopt;
    return HostPort{std::string(typed), kDefaultPartnerPort};
  }
  std::string_view host = typed.substr(0, colon);
  std::string_view digits = typed.substr(colon + 1);
  if (host.empty()) return std::nullopt;
  // For an unsigned number from_chars takes decimal digits only: no sign, blank or prefix.
  unsigned long port = 0;
  const char* last = digits.data() + digits.size();
  auto [end, error] = std::from_chars(digits.data(), last, port);
  if (digits.empty() || error != std::errc() || end != last || port < 1 || port > 65535) return std::nullopt;
  return HostPort{std::string(host), static_cast<std::uint16_t>(port)};
}

std::optional<SocketAddress> resolve_ipv4(const HostPort& address) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* results = nullptr;
  std::string port = std::to_string(address.port);
  if (::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &results) != 0) return std::nullopt;
  std::optional<SocketAddress> first;
  for (addrinfo* result = results; result && !first; result = result->ai_next) {
    if (result->ai_family != AF_INET) continue;
    sockaddr_storage storage{};
    std::memcpy(&storage, result->ai_addr, result->ai_addrlen);
    first = from_sockaddr(storage);
  }
  ::freeaddrinfo(results);
  return first;
}

}  // namespace tavro::net
