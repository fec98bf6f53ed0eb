#include "net/session_transport.h"

#include <limits>

namespace tavro::net {

std::optional<Bytes> SessionTransport::seal_packet(ByteView inner_message) {
  if (inner_message.size() > kMaxInnerMessageBytes) return std::nullopt;
  Bytes packet(kTransportHeaderBytes + inner_message.size() + kTransportTagBytes);
  std::span<std::uint8_t> sealed(packet.data() + kTransportHeaderBytes, packet.size() - kTransportHeaderBytes);
  std::lock_guard lock(mutex_);
  // The last counter is reserved; stopping there keeps a nonce from ever being used twice.
  if (send_counter_ == std::numeric_limits<std::uint64_t>::max()) return std::nullopt;
  std::uint64_t counter = send_counter_++;
  if (!transport_.seal(counter, inner_message, sealed)) return std::nullopt;
  write_transport_header(packet, remote_index_, counter);
  return packet;
}

std::optional<Bytes> SessionTransport::open_packet(const TransportPacket& packet) const {
  if (packet.ciphertext.size() < kTransportTagBytes) return std::nullopt;
  Bytes inner(packet.ciphertext.size() - kTransportTagBytes);
  std::lock_guard lock(mutex_);
  if (!transport_.open(packet.counter, packet.ciphertext, inner)) return std::nullopt;
  return inner;
}

std::uint64_t SessionTransport::next_counter() const {
  std::lock_guard lock(mutex_);
  return send_counter_;
}

}  // namespace tavro::net
