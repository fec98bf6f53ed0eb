#include "wg/messages.h"

#include <algorithm>

#include "base/byte_order.h"
#include "crypto/blake2s.h"

namespace tavro::wg {
namespace {

constexpr std::size_t kInitiationMac1At = 116;
constexpr std::size_t kInitiationMac2At = kInitiationMac1At + kMacBytes;
constexpr std::size_t kCookieReceiverIndexAt = 4;
constexpr std::size_t kSealedCookieAt = 8;
constexpr std::size_t kSenderIndexAt = 4;
constexpr std::size_t kReceiverIndexAt = 8;
constexpr std::size_t kInitiationNoiseAt = 8;
constexpr std::size_t kResponseNoiseAt = 12;
constexpr std::size_t kTransportReceiverIndexAt = 4;
constexpr std::size_t kCounterAt = 8;

// Type, zero reserved bytes, the indexes and the body.
crypto::Bytes build_message(MessageType type, std::initializer_list<std::uint32_t> indexes, crypto::ByteView body) {
  crypto::Bytes message(kMessageHeaderBytes, 0);
  message[0] = static_cast<std::uint8_t>(type);
  for (std::uint32_t index : indexes) {
    message.resize(message.size() + 4);
    write_le<std::uint32_t>(message, message.size() - 4, index);
  }
  message.insert(message.end(), body.begin(), body.end());
  return message;
}

// The Noise message as the body, then mac1 over all of it and an all-zero mac2.
crypto::Bytes build_handshake(MessageType type, std::initializer_list<std::uint32_t> indexes,
                              crypto::ByteView noise_message, const crypto::PublicKey& receiver_static) {
  crypto::Bytes message = build_message(type, indexes, noise_message);
  Mac mac1 = mac16(mac1_key(receiver_static), message);
  message.insert(message.end(), mac1.begin(), mac1.end());
  message.resize(message.size() + kMacBytes, 0);
  return message;
}

}  // namespace

bool has_message_header(crypto::ByteView datagram) {
  return datagram.size() >= kMessageHeaderBytes && datagram[1] == 0 && datagram[2] == 0 && datagram[3] == 0;
}

std::optional<MessageType> message_type(crypto::ByteView datagram) {
  if (!has_message_header(datagram)) return std::nullopt;
  switch (static_cast<MessageType>(datagram[0])) {
    case MessageType::HandshakeInitiation:
      if (datagram.size() == kInitiationBytes) return MessageType::HandshakeInitiation;
      break;
    case MessageType::HandshakeResponse:
      if (datagram.size() == kResponseBytes) return MessageType::HandshakeResponse;
      break;
    case MessageType::CookieReply:
      if (datagram.size() == kCookieReplyBytes) return MessageType::CookieReply;
      break;
    case MessageType::TransportData:
      if (datagram.size() >= kTransportMinBytes) return MessageType::TransportData;
      break;
    default: break;
  }
  return std::nullopt;
}

std::optional<Initiation> parse_initiation(crypto::ByteView datagram) {
  if (message_type(datagram) != MessageType::HandshakeInitiation) return std::nullopt;
  return Initiation{.sender_index = read_le<std::uint32_t>(datagram, kSenderIndexAt),
                    .noise_message = datagram.subspan(kInitiationNoiseAt, kNoiseInitiationBytes),
                    .mac1 = datagram.subspan(kInitiationMac1At, kMacBytes),
                    .mac2_covered = datagram.first(kInitiationMac2At),
                    .mac2 = datagram.subspan(kInitiationMac2At, kMacBytes)};
}

std::optional<Response> parse_response(crypto::ByteView datagram) {
  if (message_type(datagram) != MessageType::HandshakeResponse) return std::nullopt;
  return Response{.sender_index = read_le<std::uint32_t>(datagram, kSenderIndexAt),
                  .receiver_index = read_le<std::uint32_t>(datagram, kReceiverIndexAt),
                  .noise_message = datagram.subspan(kResponseNoiseAt, kNoiseResponseBytes)};
}

std::optional<CookieReply> parse_cookie_reply(crypto::ByteView datagram) {
  if (message_type(datagram) != MessageType::CookieReply) return std::nullopt;
  return CookieReply{.receiver_index = read_le<std::uint32_t>(datagram, kCookieReceiverIndexAt),
                     .sealed_cookie = datagram.subspan(kSealedCookieAt, kSealedCookieBytes)};
}

std::optional<TransportHeader> parse_transport_header(crypto::ByteView datagram) {
  if (message_type(datagram) != MessageType::TransportData) return std::nullopt;
  return TransportHeader{.receiver_index = read_le<std::uint32_t>(datagram, kTransportReceiverIndexAt),
                         .counter = read_le<std::uint64_t>(datagram, kCounterAt)};
}

crypto::Bytes build_initiation(std::uint32_t sender_index, crypto::ByteView noise_message,
                               const crypto::PublicKey& receiver_static) {
  return build_handshake(MessageType::HandshakeInitiation, {sender_index}, noise_message, receiver_static);
}

crypto::Bytes build_response(std::uint32_t sender_index, std::uint32_t receiver_index, crypto::ByteView noise_message,
                             const crypto::PublicKey& receiver_static) {
  return build_handshake(MessageType::HandshakeResponse, {sender_index, receiver_index}, noise_message,
                         receiver_static);
}

crypto::Bytes build_cookie_reply(std::uint32_t receiver_index, crypto::ByteView sealed_cookie) {
  return build_message(MessageType::CookieReply, {receiver_index}, sealed_cookie);
}

void write_transport_header(std::span<std::uint8_t, kTransportHeaderBytes> out, const TransportHeader& header) {
  out[0] = static_cast<std::uint8_t>(MessageType::TransportData);
  out[1] = out[2] = out[3] = 0;
  write_le<std::uint32_t>(out, kTransportReceiverIndexAt, header.receiver_index);
  write_le<std::uint64_t>(out, kCounterAt, header.counter);
}

crypto::Digest32 mac1_key(const crypto::PublicKey& public_key) {
  return crypto::blake2s_256({crypto::as_bytes(kMac1Label), public_key.view()});
}

crypto::Digest32 cookie_key(const crypto::PublicKey& public_key) {
  return crypto::blake2s_256({crypto::as_bytes(kCookieLabel), public_key.view()});
}

Mac mac16(crypto::ByteView key, crypto::ByteView data) {
  Mac mac{};
  crypto::blake2s_keyed_into(key, data, mac);
  return mac;
}

bool mac_matches(crypto::ByteView key, crypto::ByteView covered, crypto::ByteView mac) {
  Mac expected = mac16(key, covered);
  return crypto::equal_constant_time(expected, mac);
}

bool handshake_mac1_matches(crypto::ByteView datagram, const crypto::Digest32& receiver_mac1_key) {
  if (datagram.size() < kMessageHeaderBytes + 2 * kMacBytes) return false;
  std::size_t mac1_at = datagram.size() - 2 * kMacBytes;
  return mac_matches(receiver_mac1_key, datagram.first(mac1_at), datagram.subspan(mac1_at, kMacBytes));
}

}  // namespace tavro::wg
