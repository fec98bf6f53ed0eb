#include "wg/support/memory_udp.h"

#include <algorithm>

namespace tavro::wg::test {
namespace {

void deliver(MemoryUdp::State& state, Wire wire) {
  for (const auto& port : state.ports) {
    if (port->address == wire.to) {
      port->queue.push_back(std::move(wire));
      return;
    }
  }
}

class MemorySocket final : public TunnelSocket {
 public:
  MemorySocket(std::shared_ptr<MemoryUdp::State> state, std::shared_ptr<MemoryUdp::Port> port)
      : state_(std::move(state)), port_(std::move(port)) {}

  bool send_to(crypto::ByteView datagram, const UdpEndpoint& destination) override {
    std::lock_guard lock(state_->mutex);
    Wire wire{port_->address, destination, crypto::Bytes(datagram.begin(), datagram.end())};
    state_->sent.push_back(wire);
    if (state_->drop_if && state_->drop_if(wire)) return true;
    deliver(*state_, std::move(wire));
    return true;
  }

  std::optional<ReceivedPacket> receive(std::span<std::uint8_t> buffer) override {
    std::lock_guard lock(state_->mutex);
    if (port_->queue.empty()) return std::nullopt;
    Wire wire = std::move(port_->queue.front());
    port_->queue.pop_front();
    std::size_t size = std::min(buffer.size(), wire.bytes.size());
    std::copy_n(wire.bytes.begin(), size, buffer.begin());
    return ReceivedPacket{size, wire.from};
  }

 private:
  std::shared_ptr<MemoryUdp::State> state_;
  std::shared_ptr<MemoryUdp::Port> port_;
};

}  // namespace

MemoryUdp::MemoryUdp() : state_(std::make_shared<State>()) {}

std::unique_ptr<TunnelSocket> MemoryUdp::bind(const UdpEndpoint& at) {
  std::lock_guard lock(state_->mutex);
  auto port = std::make_shared<Port>(Port{at, {}});
  state_->ports.push_back(port);
  return std::make_unique<MemorySocket>(state_, port);
}

void MemoryUdp::rebind(const UdpEndpoint& from, const UdpEndpoint& to) {
  std::lock_guard lock(state_->mutex);
  for (const auto& port : state_->ports) {
    if (port->address == from) port->address = to;
  }
}

bool MemoryUdp::has_queued(const UdpEndpoint& at) const {
  std::lock_guard lock(state_->mutex);
  return std::ranges::any_of(state_->ports,
                             [&](const auto& port) { return port->address == at && !port->queue.empty(); });
}

bool MemoryUdp::has_queued() const {
  std::lock_guard lock(state_->mutex);
  return std::ranges::any_of(state_->ports, [](const auto& port) { return !port->queue.empty(); });
}

void MemoryUdp::inject(const UdpEndpoint& from, const UdpEndpoint& to, crypto::ByteView bytes) {
  std::lock_guard lock(state_->mutex);
  deliver(*state_, Wire{from, to, crypto::Bytes(bytes.begin(), bytes.end())});
}

std::vector<Wire> MemoryUdp::sent() const {
  std::lock_guard lock(state_->mutex);
  return state_->sent;
}

void MemoryUdp::clear_sent() {
  std::lock_guard lock(state_->mutex);
  state_->sent.clear();
}

void MemoryUdp::drop_if(std::function<bool(const Wire&)> rule) {
  std::lock_guard lock(state_->mutex);
  state_->drop_if = std::move(rule);
}

}  // namespace tavro::wg::test
