#pragma once
// An in-memory UDP network for engines in one test: each bound address has a queue; tests can
// watch, drop and inject datagrams, and move a socket to another address.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "wg/tunnel_socket.h"

namespace tavro::wg::test {

struct Wire {
  UdpEndpoint from;
  UdpEndpoint to;
  crypto::Bytes bytes;
};

class MemoryUdp {
 public:
  MemoryUdp();

  // A socket that reads the queue of its address; receiving never waits.
  std::unique_ptr<TunnelSocket> bind(const UdpEndpoint& at);
  // The socket at one address now sends from, and receives at, another (a PC that roams).
  void rebind(const UdpEndpoint& from, const UdpEndpoint& to);
  bool has_queued(const UdpEndpoint& at) const;
  bool has_queued() const;
  // Puts a datagram on the wire as if the source had sent it (drop_if does not apply).
  void inject(const UdpEndpoint& from, const UdpEndpoint& to, crypto::ByteView bytes);

  // Every datagram sockets handed over, in order, the dropped ones included.
  std::vector<Wire> sent() const;
  void clear_sent();
  // Datagrams for which this answers true are lost.
  void drop_if(std::function<bool(const Wire&)> rule);

  struct Port {
    UdpEndpoint address;
    std::deque<Wire> queue;
  };
  struct State {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Port>> ports;
    std::vector<Wire> sent;
    std::function<bool(const Wire&)> drop_if;
  };

 private:
  std::shared_ptr<State> state_;
};

}  // namespace tavro::wg::test
