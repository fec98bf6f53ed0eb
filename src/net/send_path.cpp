#include "net/send_path.h"

#include "base/crash.h"
#include "wg/tunnel_ipv4.h"

namespace tavro::net {

SendPath SendPath::copy() const {
  std::shared_ptr<DatagramSocket> clone = socket->duplicate();
  if (!clone) fail_invariant("socket clone");
  return SendPath{std::move(clone), reply_ports, tunnel_slot, local_port};
}

namespace {

struct TunnelRoute {
  std::shared_ptr<wg::WireGuardEngine> engine;
  std::uint16_t source_port = 0;
  wg::UdpEndpoint destination;
};

// The tunnel when the destination lies in one of its networks: from the local tunnel port the
// destination last wrote to, else the session's port.
std::optional<TunnelRoute> tunnel_route(const SendPath& path, const SocketAddress& destination) {
  auto destination_v4 = destination.ip.ipv4();
  if (!destination_v4 || !path.tunnel_slot) return std::nullopt;
  std::shared_ptr<wg::WireGuardEngine> engine = (*path.tunnel_slot)->snapshot();
  if (!engine || !wg::routes_via_tunnel(*engine, *destination_v4)) return std::nullopt;
  std::uint16_t source_port = path.reply_ports->with([&](const auto& ports) {
    auto found = ports.find({*destination_v4, destination.port});
    return found != ports.end() ? found->second : path.local_port;
  });
  return TunnelRoute{std::move(engine), source_port, {*destination_v4, destination.port}};
}

}  // namespace

bool send_to_partner(const SendPath& path, crypto::ByteView datagram, const SocketAddress& destination) {
  if (auto route = tunnel_route(path, destination)) {
    return wg::send_udp_via_tunnel(*route->engine, route->source_port, route->destination, datagram);
  }
  return path.socket->send_to(datagram, destination);
}

std::uint64_t send_batch_to_partner(const SendPath& path, std::span<const crypto::ByteView> datagrams,
                                    const SocketAddress& destination) {
  std::uint64_t bytes = 0;
  if (auto route = tunnel_route(path, destination)) {
    for (crypto::ByteView datagram : datagrams) {
      if (wg::send_udp_via_tunnel(*route->engine, route->source_port, route->destination, datagram)) {
        bytes += datagram.size();
      }
    }
    return bytes;
  }
  std::size_t sent = path.socket->send_batch(datagrams, destination);
  for (std::size_t i = 0; i < sent; ++i) bytes += datagrams[i].size();
  return bytes;
}

}  // namespace tavro::net
