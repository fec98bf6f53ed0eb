#include "net/send_path.h"

#include "base/crash.h"
#include "wg/tunnel_ipv4.h"

namespace tavro::net {

SendPath SendPath::copy() const {
  std::shared_ptr<DatagramSocket> clone = socket->duplicate();
  if (!clone) fail_invariant("socket clone");
  return SendPath{std::move(clone), reply_ports, tunnel_slot, local_port};
}

bool send_to_partner(const SendPath& path, crypto::ByteView datagram, const SocketAddress& destination) {
  auto destination_v4 = destination.ip.ipv4();
  std::shared_ptr<wg::WireGuardEngine> engine;
  if (destination_v4 && path.tunnel_slot) {
    engine = (*path.tunnel_slot)->snapshot();
  }
  if (engine && wg::routes_via_tunnel(*engine, *destination_v4)) {
    std::uint16_t source_port = path.reply_ports->with([&](const auto& ports) {
      auto found = ports.find({*destination_v4, destination.port});
      return found != ports.end() ? found->second : path.local_port;
    });
    return wg::send_udp_via_tunnel(*engine, source_port, {*destination_v4, destination.port}, datagram);
  }
  return path.socket->send_to(datagram, destination);
}

}  // namespace tavro::net
