#pragma once
// An in-memory network on a manual clock for session states in one test: every datagram can
// be lost, duplicated and delayed (so reordered) by a seeded random draw, or dropped by rule.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "net/datagram_socket.h"
#include "net/session_shared.h"
#include "support/manual_clock.h"

namespace tavro::net::test {

using tavro::testing::ManualClock;

struct Faults {
  double loss = 0;                         // chance a datagram is lost
  double duplicate = 0;                    // chance a delivered datagram arrives twice
  std::chrono::milliseconds max_delay{0};  // each copy waits a random time up to this
};

struct SentDatagram {
  Instant at;
  SocketAddress from;
  SocketAddress to;
  crypto::Bytes bytes;
};

class MemoryNetwork {
 public:
  explicit MemoryNetwork(ManualClock& clock, std::uint32_t seed = 1) : clock_(clock), random_(seed) {}

  // A socket bound to the address; its duplicates share its queue.
  std::unique_ptr<DatagramSocket> bind(const SocketAddress& address);

  Faults faults;
  // Datagrams for which this answers true are dropped before the faults apply.
  std::function<bool(const SentDatagram&)> drop_if;
  // Every datagram handed to the network, in sending order.
  std::vector<SentDatagram> sent;

  // Puts a datagram on the wire as if the source had sent it.
  void inject(const SocketAddress& from, const SocketAddress& to, crypto::ByteView bytes);

  bool send(const SocketAddress& from, const SocketAddress& to, crypto::ByteView bytes);
  std::optional<ReceivedDatagram> receive(const SocketAddress& at, std::span<std::uint8_t> buffer);

 private:
  struct InFlight {
    Instant deliver_at;
    std::uint64_t order;
    SocketAddress from;
    crypto::Bytes bytes;
  };
  void deliver(const SocketAddress& from, const SocketAddress& to, crypto::ByteView bytes);
  bool chance(double probability);

  ManualClock& clock_;
  std::mt19937 random_;
  std::uint64_t next_order_ = 0;
  std::map<SocketAddress, std::vector<InFlight>> queues_;
};

}  // namespace tavro::net::test
