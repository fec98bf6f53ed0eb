#pragma once
// How one session datagram leaves: directly on the UDP socket, or inside the tunnel when the
// destination lies in one of its networks.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "base/shared.h"
#include "crypto/bytes.h"
#include "net/address.h"
#include "net/datagram_socket.h"
#include "relay/relay_link.h"

namespace tavro::net {

// The local tunnel port each tunnel source (address, port) wrote to, so answers leave from it.
using ReplyPortMap = std::map<std::pair<Ipv4, std::uint16_t>, std::uint16_t>;
using ReplyPorts = Shared<ReplyPortMap>;

struct SendPath {
  std::shared_ptr<DatagramSocket> socket;
  ReplyPorts reply_ports;
  std::optional<relay::TunnelSlot> tunnel_slot;
  std::uint16_t local_port = 0;

  // A copy with its own duplicate of the socket handle; a failure is fatal ("socket clone").
  SendPath copy() const;
};

// True when the datagram was handed to the socket or the tunnel.
bool send_to_partner(const SendPath& path, crypto::ByteView datagram, const SocketAddress& destination);

// Several datagrams to one destination the same way, in order, the socket's in one call; the
// bytes of those handed to the socket or the tunnel.
std::uint64_t send_batch_to_partner(const SendPath& path, std::span<const crypto::ByteView> datagrams,
                                    const SocketAddress& destination);

}  // namespace tavro::net
