#pragma once
// The real session socket and the primary IPv4 address.
#include <memory>
#include <optional>

#include "net/address.h"
#include "net/datagram_socket.h"

namespace tavro::net {

// An IPv4 UDP socket on the first free port of 51820..51829, else one the system assigns,
// with 8 MiB buffers, broadcast allowed and a 15 ms read time-out; none when none can be made.
std::unique_ptr<DatagramSocket> bind_udp_socket(Ipv4 address);

// An open UDP socket as the session's socket; its handle is closed with it.
std::unique_ptr<DatagramSocket> adopt_udp_socket(int fd);

// The local address of the interface on the default route (nothing is sent to find it).
std::optional<Ipv4> local_ipv4();

}  // namespace tavro::net
