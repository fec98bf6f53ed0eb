#pragma once
// The session socket as the loop sees it: the real UDP socket, or an in-memory one in tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "crypto/bytes.h"
#include "net/address.h"

namespace tavro::net {

struct ReceivedDatagram {
  std::size_t size = 0;
  SocketAddress source;
};

class DatagramSocket {
 public:
  virtual ~DatagramSocket() = default;
  // False when the datagram could not be handed to the network.
  virtual bool send_to(crypto::ByteView datagram, const SocketAddress& destination) = 0;
  // Several datagrams to one destination, in order; how many of the first ones were handed to
  // the network (the rest were not). This one sends each on its own.
  virtual std::size_t send_batch(std::span<const crypto::ByteView> datagrams, const SocketAddress& destination) {
    std::size_t sent = 0;
    while (sent < datagrams.size() && send_to(datagrams[sent], destination)) ++sent;
    return sent;
  }
  // One datagram into the buffer, waiting at most the socket's read time-out; none on a
  // time-out or error. A datagram larger than the buffer is cut.
  virtual std::optional<ReceivedDatagram> receive(std::span<std::uint8_t> buffer) = 0;
  virtual std::optional<std::uint16_t> local_port() const = 0;
  // A second handle of the same socket, usable from another thread; none on failure.
  virtual std::unique_ptr<DatagramSocket> duplicate() const = 0;
};

}  // namespace tavro::net
