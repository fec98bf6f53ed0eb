#pragma once
// A relay hub for several PC engines in one process: each PC has its own hub-side engine, the
// handshake is done when it joins, and the hub forwards inner packets between the PCs' tunnel
// addresses and keeps every inner UDP datagram it saw.
#include <functional>
#include <memory>
#include <vector>

#include "wg/support/test_engines.h"

namespace tavro::wg::test {

struct InnerUdp {
  UdpEndpoint from;
  UdpEndpoint to;
  crypto::Bytes payload;
};

class MemoryRelayHub {
 public:
  explicit MemoryRelayHub(std::function<Instant()> now);

  // A PC engine at this tunnel address (in 10.10.0.0/16) with its tunnel up.
  std::shared_ptr<WireGuardEngine> join(std::uint32_t tunnel_address, Sender<TunnelDatagram> datagrams);
  // Turns every engine until no datagram waits.
  void pump();
  // The inner UDP datagrams that arrived from this tunnel address, oldest first.
  std::vector<InnerUdp> sent_by(std::uint32_t tunnel_address);

 private:
  struct Member {
    std::uint32_t tunnel_address;
    std::shared_ptr<WireGuardEngine> pc;
    std::shared_ptr<WireGuardEngine> hub_side;
    std::vector<InnerUdp> sent;
  };
  void hub_turn(Member& member);

  EngineClock clock_;
  MemoryUdp network_;
  std::vector<std::unique_ptr<Member>> members_;
  ReceiveBuffers buffers_;
};

}  // namespace tavro::wg::test
