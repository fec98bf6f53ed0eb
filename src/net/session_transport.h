#pragma once
// One session's transport keys and send counter, shared by every thread that sends. The
// counter is taken under the same lock as the encryption, so packets are sealed in counter
// order and a burst of one thread cannot push another's packet behind the partner's window.
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "crypto/noise_transport.h"
#include "net/wire.h"

namespace tavro::net {

class SessionTransport {
 public:
  SessionTransport(const crypto::NoiseTransport& transport, std::uint32_t remote_index)
      : transport_(transport), remote_index_(remote_index) {}
  SessionTransport(const SessionTransport&) = delete;
  SessionTransport& operator=(const SessionTransport&) = delete;

  // The whole TransportPacket for one inner message under the next counter; none for a
  // message over the Noise limit (no counter is used then).
  std::optional<Bytes> seal_packet(ByteView inner_message);

  // The TransportPackets of several inner messages under consecutive counters, sealed in one
  // hold of the lock into one buffer; a message over the Noise limit is left out as above.
  struct SealedPackets {
    Bytes bytes;
    std::vector<ByteView> packets;  // into bytes, in counter order
  };
  SealedPackets seal_packets(std::span<const ByteView> inner_messages);

  // The inner message of a packet parsed by parse_transport_packet; none when it does not
  // authenticate. The receiver index and the replay window are the caller's to check.
  std::optional<Bytes> open_packet(const TransportPacket& packet) const;

  // The counter the next sealed packet will carry.
  std::uint64_t next_counter() const;

 private:
  // Seals into a packet of the message's size under the next counter; the lock is held.
  bool seal_locked(ByteView inner_message, std::span<std::uint8_t> packet);

  mutable std::mutex mutex_;
  crypto::NoiseTransport transport_;
  std::uint64_t send_counter_ = 0;  // guarded by mutex_
  const std::uint32_t remote_index_;
};

}  // namespace tavro::net
