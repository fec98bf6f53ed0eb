#pragma once
// The engine's UDP socket: the real one, or an in-memory one in tests.
#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "crypto/bytes.h"
#include "wg/endpoint.h"

namespace tavro::wg {

struct ReceivedPacket {
  std::size_t size = 0;
  UdpEndpoint source;
};

class TunnelSocket {
 public:
  virtual ~TunnelSocket() = default;
  // False when the datagram could not be handed to the network.
  virtual bool send_to(crypto::ByteView datagram, const UdpEndpoint& destination) = 0;
  // One datagram into the buffer, waiting at most the read time-out; none on a time-out or
  // an error. A longer datagram is cut.
  virtual std::optional<ReceivedPacket> receive(std::span<std::uint8_t> buffer) = 0;
  // A failure is ignored.
  virtual void set_read_timeout(std::chrono::milliseconds) {}
};

// An IPv4 UDP socket bound to 0.0.0.0 and a port the system chooses; the error is the
// system's text.
std::expected<std::unique_ptr<TunnelSocket>, std::string> open_tunnel_socket();

// The system's form of an endpoint, and back.
sockaddr_in to_sockaddr(const UdpEndpoint& endpoint);
UdpEndpoint from_sockaddr(const sockaddr_in& address);

// "host:port" trimmed, resolved by the system, the first IPv4 result.
std::optional<UdpEndpoint> resolve_endpoint_v4(std::string_view text);

}  // namespace tavro::wg
