#include "net/memory_network.h"

#include <algorithm>

namespace tavro::net::test {
namespace {

class MemorySocket final : public DatagramSocket {
 public:
  MemorySocket(MemoryNetwork& network, SocketAddress address) : network_(network), address_(address) {}

  bool send_to(crypto::ByteView datagram, const SocketAddress& destination) override {
    return network_.send(address_, destination, datagram);
  }
  std::optional<ReceivedDatagram> receive(std::span<std::uint8_t> buffer) override {
    return network_.receive(address_, buffer);
  }
  std::optional<std::uint16_t> local_port() const override { return address_.port; }
  std::unique_ptr<DatagramSocket> duplicate() const override {
    return std::make_unique<MemorySocket>(network_, address_);
  }

 private:
  MemoryNetwork& network_;
  SocketAddress address_;
};

// 255.255.255.255 and every x.y.z.255 reach each socket on the port.
bool is_broadcast(const SocketAddress& address) {
  auto v4 = address.ip.ipv4();
  return v4 && (*v4 & 0xFF) == 0xFF;
}

}  // namespace

std::unique_ptr<DatagramSocket> MemoryNetwork::bind(const SocketAddress& address) {
  queues_[address];
  return std::make_unique<MemorySocket>(*this, address);
}

void MemoryNetwork::inject(const SocketAddress& from, const SocketAddress& to, crypto::ByteView bytes) {
  deliver(from, to, bytes);
}

bool MemoryNetwork::send(const SocketAddress& from, const SocketAddress& to, crypto::ByteView bytes) {
  SentDatagram datagram{clock_.now(), from, to, crypto::Bytes(bytes.begin(), bytes.end())};
  sent.push_back(datagram);
  if (drop_if && drop_if(datagram)) return true;
  if (chance(faults.loss)) return true;
  int copies = chance(faults.duplicate) ? 2 : 1;
  for (int i = 0; i < copies; ++i) deliver(from, to, bytes);
  return true;
}

void MemoryNetwork::deliver(const SocketAddress& from, const SocketAddress& to, crypto::ByteView bytes) {
  auto delay =
      faults.max_delay.count() > 0
          ? std::chrono::milliseconds(std::uniform_int_distribution<long>(0, faults.max_delay.count())(random_))
          : std::chrono::milliseconds(0);
  InFlight flight{clock_.now() + delay, next_order_++, from, crypto::Bytes(bytes.begin(), bytes.end())};
  for (auto& [address, queue] : queues_) {
    bool reaches = address == to || (is_broadcast(to) && address.port == to.port && address != from);
    if (reaches) queue.push_back(flight);
  }
}

std::optional<ReceivedDatagram> MemoryNetwork::receive(const SocketAddress& at, std::span<std::uint8_t> buffer) {
  auto& queue = queues_[at];
  auto due = std::min_element(queue.begin(), queue.end(), [](const InFlight& a, const InFlight& b) {
    return a.deliver_at != b.deliver_at ? a.deliver_at < b.deliver_at : a.order < b.order;
  });
  if (due == queue.end() || due->deliver_at > clock_.now()) return std::nullopt;
  std::size_t size = std::min(buffer.size(), due->bytes.size());
  std::copy_n(due->bytes.begin(), size, buffer.begin());
  ReceivedDatagram received{size, due->from};
  queue.erase(due);
  return received;
}

bool MemoryNetwork::chance(double probability) {
  return probability > 0 && std::uniform_real_distribution<double>(0, 1)(random_) < probability;
}

}  // namespace tavro::net::test
