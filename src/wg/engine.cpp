#include "wg/engine.h"

namespace tavro::wg {

bool send_udp_via_tunnel(WireGuardEngine& engine, std::uint16_t source_port, std::uint32_t address,
                         std::uint16_t port, crypto::ByteView payload) {
  return engine.send_udp && engine.send_udp(source_port, address, port, payload);
}

}  // namespace tavro::wg
