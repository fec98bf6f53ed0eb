#pragma once
// The running tunnel as the partner session uses it: its own address, the networks it
// reaches, its status and the way to send one UDP datagram through it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/shared.h"
#include "crypto/bytes.h"
#include "wg/ipv4_net.h"

namespace tavro::wg {

struct WireGuardStatus {
  std::optional<std::chrono::steady_clock::time_point> last_handshake;
};

// Sends one UDP datagram from the source port to (address, port) inside the tunnel; true
// when the packet went out.
using TunnelUdpSend = std::function<bool(std::uint16_t source_port, std::uint32_t address, std::uint16_t port,
                                         crypto::ByteView payload)>;

struct WireGuardEngine {
  std::uint32_t address = 0;  // this PC's tunnel address, host order
  std::vector<Ipv4Net> allowed_ips;
  Shared<WireGuardStatus> status = make_shared_record<WireGuardStatus>();
  TunnelUdpSend send_udp;
};

bool send_udp_via_tunnel(WireGuardEngine& engine, std::uint16_t source_port, std::uint32_t address,
                         std::uint16_t port, crypto::ByteView payload);

}  // namespace tavro::wg
