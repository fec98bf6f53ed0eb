#include "wg/send.h"

#include <cstring>

#include "wg/messages.h"

namespace tavro::wg {
namespace {

std::size_t padded_size(std::size_t bytes) {
  return (bytes + kPaddingMultipleBytes - 1) / kPaddingMultipleBytes * kPaddingMultipleBytes;
}

}  // namespace

std::span<std::uint8_t> plaintext_room(EngineState& state, std::size_t plaintext_bytes) {
  std::size_t padded = padded_size(plaintext_bytes);
  state.packet.resize(kTransportHeaderBytes + padded + kTagBytes);
  std::span<std::uint8_t> room(state.packet.data() + kTransportHeaderBytes, padded);
  std::memset(room.data() + plaintext_bytes, 0, padded - plaintext_bytes);
  return room.first(plaintext_bytes);
}

bool send_prepared_packet(WireGuardEngine& engine, EngineState& state, std::size_t plaintext_bytes) {
  Instant now = engine.clock.now();
  auto& current = state.sessions.current;
  if (!state.learned_endpoint || !current || is_too_old_to_send(*current, now) ||
      current->send_counter >= kRejectAfterMessages) {
    return false;
  }
  std::size_t padded = padded_size(plaintext_bytes);
  std::uint64_t counter = current->send_counter++;
  std::span<std::uint8_t> packet(state.packet.data(), kTransportHeaderBytes + padded + kTagBytes);
  write_transport_header(packet.first<kTransportHeaderBytes>(), {current->remote_index, counter});
  std::span<std::uint8_t> sealed = packet.subspan(kTransportHeaderBytes);
  if (!current->transport.seal(counter, sealed.first(padded), sealed)) return false;
  state.last_sent = now;
  if (plaintext_bytes > 0 && !state.unanswered_since) state.unanswered_since = now;
  if (!engine.socket->send_to(packet, *state.learned_endpoint)) return false;
  engine.status->with([&](WireGuardStatus& status) { status.tx_bytes += packet.size(); });
  return true;
}

void send_handshake_message(WireGuardEngine& engine, EngineState& state, std::span<std::uint8_t> message,
                            const UdpEndpoint& destination, Instant now) {
  seal_mac2(state.cookie_jar, message, now);
  engine.socket->send_to(message, destination);
}

bool send_transport_packet(WireGuardEngine& engine, EngineState& state, crypto::ByteView plaintext) {
  std::span<std::uint8_t> room = plaintext_room(state, plaintext.size());
  if (!plaintext.empty()) std::memcpy(room.data(), plaintext.data(), plaintext.size());
  return send_prepared_packet(engine, state, plaintext.size());
}

}  // namespace tavro::wg
