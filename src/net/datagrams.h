#pragma once
// What the session thread does with one received partner datagram.
#include "crypto/bytes.h"
#include "net/address.h"
#include "net/net_state.h"

namespace tavro::net {

// via_tunnel: the datagram arrived inside the WireGuard tunnel.
void handle_datagram(NetState& state, crypto::ByteView datagram, const SocketAddress& source, bool via_tunnel);

}  // namespace tavro::net
