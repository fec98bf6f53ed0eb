#pragma once
// A UDP datagram that arrived inside the tunnel.
#include <cstdint>

#include "crypto/bytes.h"
#include "wg/endpoint.h"

namespace tavro::wg {

struct TunnelDatagram {
  crypto::Bytes payload;
  UdpEndpoint from;  // the inner packet's source address and UDP source port
  std::uint16_t to_port = 0;
};

}  // namespace tavro::wg
