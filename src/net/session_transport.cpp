#include "net/session_transport.h"

#include <limits>

namespace tavro::net {

bool SessionTransport::seal_locked(ByteView inner_message, std::span<std::uint8_t> packet) {
  // The last counter is reserved; stopping there keeps a nonce from ever being used twice.
  if (send_counter_ == std::numeric_limits<std::uint64_t>::max()) return false;
  std::uint64_t counter = send_counter_++;
  if (!transport_.seal(counter, inner_message, packet.subspan(kTransportHeaderBytes))) return false;
  write_transport_header(packet, remote_index_, counter);
  return true;
}

std::optional<Bytes> SessionTransport::seal_packet(ByteView inner_message) {
  if (inner_message.size() > kMaxInnerMessageBytes) return std::nullopt;
  Bytes packet(kTransportHeaderBytes + inner_message.size() + kTransportTagBytes);
  std::lock_guard lock(mutex_);
  if (!seal_locked(inner_message, packet)) return std::nullopt;
  return packet;
}

SessionTransport::SealedPackets SessionTransport::seal_packets(std::span<const ByteView> inner_messages) {
  std::size_t total = 0;
  for (ByteView message : inner_messages) {
    if (message.size() <= kMaxInnerMessageBytes) total += kTransportHeaderBytes + message.size() + kTransportTagBytes;
  }
  SealedPackets sealed{Bytes(total), {}};
  sealed.packets.reserve(inner_messages.size());
  std::size_t offset = 0;
  std::lock_guard lock(mutex_);
  for (ByteView message : inner_messages) {
    if (message.size() > kMaxInnerMessageBytes) continue;
    std::span<std::uint8_t> packet(sealed.bytes.data() + offset,
                                   kTransportHeaderBytes + message.size() + kTransportTagBytes);
    if (!seal_locked(message, packet)) break;
    sealed.packets.emplace_back(packet.data(), packet.size());
    offset += packet.size();
  }
  return sealed;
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
