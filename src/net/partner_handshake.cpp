#include "net/partner_handshake.h"

#include "net/constants.h"

namespace tavro::net {

std::optional<crypto::NoiseHandshake> start_initiator_handshake(const crypto::Key32& own_private_key,
                                                                const crypto::PublicKey& partner_key,
                                                                const crypto::Key32& psk) {
  return crypto::NoiseHandshake::start(crypto::NoiseRole::Initiator, {.protocol_name = kPartnerProtocolName,
                                                                      .local_static = own_private_key,
                                                                      .remote_static = partner_key,
                                                                      .psk = psk});
}

std::optional<crypto::NoiseHandshake> start_responder_handshake(const crypto::Key32& own_private_key) {
  return crypto::NoiseHandshake::start(
      crypto::NoiseRole::Responder,
      {.protocol_name = kPartnerProtocolName, .local_static = own_private_key, .psk = crypto::Key32()});
}

std::optional<crypto::Bytes> write_handshake_message(crypto::NoiseHandshake& handshake, crypto::ByteView payload) {
  auto message = handshake.write_message(payload);
  if (!message || message->size() > kHandshakeBufferBytes) return std::nullopt;
  return message;
}

std::optional<crypto::Bytes> read_handshake_message(crypto::NoiseHandshake& handshake, crypto::ByteView message) {
  return handshake.read_message(message, kHandshakeBufferBytes);
}

std::optional<ReadInit> read_handshake_init(const crypto::Key32& own_private_key, crypto::ByteView noise_message,
                                            identity::Id own_id) {
  auto handshake = start_responder_handshake(own_private_key);
  if (!handshake) return std::nullopt;
  auto payload = read_handshake_message(*handshake, noise_message);
  if (!payload) return std::nullopt;
  auto claim = read_init_payload(*payload, own_id);
  if (!claim || !handshake->remote_static()) return std::nullopt;
  return ReadInit{.handshake = *handshake, .initiator_key = *handshake->remote_static(), .claim = *claim};
}

}  // namespace tavro::net
