#pragma once
// A UDP datagram that arrived inside the tunnel.
#include <cstdint>

#include "crypto/bytes.h"

namespace tavro::wg {

struct TunnelDatagram {
  crypto::Bytes payload;
  std::uint32_t source_address = 0;  // IPv4, host order
  std::uint16_t source_port = 0;
  std::uint16_t destination_port = 0;
};

}  // namespace tavro::wg
