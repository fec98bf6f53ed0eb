#include "net/address.h"

#include <arpa/inet.h>

#include <cstring>

#include "base/byte_order.h"

namespace tavro::net {
namespace {

// The system address in the storage, copied out; the caller has checked its family.
template <class SystemAddress>
SystemAddress loaded(const sockaddr_storage& storage) {
  SystemAddress address;
  std::memcpy(&address, &storage, sizeof address);
  return address;
}

// A system address copied into sockaddr_storage; its length.
template <class SystemAddress>
socklen_t stored(const SystemAddress& address, sockaddr_storage& storage) {
  std::memcpy(&storage, &address, sizeof address);
  return sizeof address;
}

}  // namespace

IpAddress IpAddress::v4(Ipv4 address) {
  IpAddress ip;
  for (int i = 0; i < 4; ++i) ip.bytes[i] = static_cast<std::uint8_t>(address >> (24 - 8 * i));
  return ip;
}

std::optional<Ipv4> IpAddress::ipv4() const {
  if (is_v6) return std::nullopt;
  return read_be<Ipv4>(bytes, 0);
}

std::string to_string(const IpAddress& address) {
  char text[INET6_ADDRSTRLEN] = {};
  ::inet_ntop(address.is_v6 ? AF_INET6 : AF_INET, address.bytes.data(), text, sizeof text);
  return text;
}

std::string to_string(const SocketAddress& address) {
  std::string ip = to_string(address.ip);
  if (address.ip.is_v6) ip = "[" + ip + "]";
  return ip + ":" + std::to_string(address.port);
}

std::optional<SocketAddress> from_sockaddr(const sockaddr_storage& storage) {
  SocketAddress address;
  if (storage.ss_family == AF_INET) {
    auto v4 = loaded<sockaddr_in>(storage);
    std::memcpy(address.ip.bytes.data(), &v4.sin_addr, 4);
    address.port = ntohs(v4.sin_port);
    return address;
  }
  if (storage.ss_family == AF_INET6) {
    auto v6 = loaded<sockaddr_in6>(storage);
    address.ip.is_v6 = true;
    std::memcpy(address.ip.bytes.data(), &v6.sin6_addr, 16);
    address.port = ntohs(v6.sin6_port);
    return address;
  }
  return std::nullopt;
}

socklen_t to_sockaddr(const SocketAddress& address, sockaddr_storage& storage) {
  std::memset(&storage, 0, sizeof storage);
  if (address.ip.is_v6) {
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(address.port);
    std::memcpy(&v6.sin6_addr, address.ip.bytes.data(), 16);
    return stored(v6, storage);
  }
  sockaddr_in v4{};
  v4.sin_family = AF_INET;
  v4.sin_port = htons(address.port);
  std::memcpy(&v4.sin_addr, address.ip.bytes.data(), 4);
  return stored(v4, storage);
}

}  // namespace tavro::net
