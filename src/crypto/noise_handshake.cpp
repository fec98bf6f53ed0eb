#include "crypto/noise_handshake.h"

#include <algorithm>

#include "crypto/random.h"
#include "crypto/x25519.h"

namespace tavro::crypto {
namespace {

constexpr std::size_t kDhBytes = 32;

}  // namespace

std::optional<NoiseHandshake> NoiseHandshake::start(NoiseRole role, const NoiseSetup& setup) {
  bool psk2 = false;
  if (setup.protocol_name == kNoiseIkPsk2Name) {
    psk2 = true;
  } else if (setup.protocol_name != kNoiseIkName) {
    return std::nullopt;
  }
  if (setup.psk.has_value() != psk2) return std::nullopt;
  if (setup.remote_static.has_value() != (role == NoiseRole::Initiator)) return std::nullopt;

  NoiseHandshake handshake(role, setup.protocol_name);
  handshake.psk2_ = psk2;
  handshake.psk_ = setup.psk;
  handshake.local_static_ = setup.local_static;
  auto local_public = setup.local_static_public ? setup.local_static_public : public_key_of(setup.local_static);
  if (!local_public) return std::nullopt;
  handshake.local_static_public_ = *local_public;
  handshake.known_peer_ = setup.known_peer;
  if (setup.ephemeral) {
    handshake.ephemeral_ = *setup.ephemeral;
    handshake.fixed_ephemeral_ = true;
  }

  handshake.symmetric_.mix_hash(setup.prologue);
  // The pre-message "<- s": the responder's static key, known to the initiator beforehand.
  if (role == NoiseRole::Initiator) {
    handshake.remote_static_ = setup.remote_static;
    handshake.symmetric_.mix_hash(setup.remote_static->view());
  } else {
    handshake.symmetric_.mix_hash(handshake.local_static_public_.view());
  }
  return handshake;
}

bool NoiseHandshake::set_psk(const Key32& psk) {
  if (!psk2_ || step_ < 0 || step_ >= kSteps) return false;
  psk_ = psk;
  return true;
}

bool NoiseHandshake::my_turn() const {
  if (step_ < 0 || step_ >= kSteps) return false;
  return (step_ == 0) == (role_ == NoiseRole::Initiator);
}

bool NoiseHandshake::ensure_ephemeral() {
  if (has_ephemeral_) return true;
  if (!fixed_ephemeral_) random_bytes(std::span(ephemeral_.data(), ephemeral_.size()));
  auto ephemeral_public = public_key_of(ephemeral_);
  if (!ephemeral_public) return false;
  ephemeral_public_ = *ephemeral_public;
  has_ephemeral_ = true;
  return true;
}

void NoiseHandshake::mix_ephemeral(const PublicKey& ephemeral_public) {
  symmetric_.mix_hash(ephemeral_public.view());
  if (psk2_) symmetric_.mix_key(ephemeral_public.view());
}

bool NoiseHandshake::mix_dh(const Key32& private_key, const std::optional<PublicKey>& public_key) {
  if (!public_key) return false;
  auto shared = x25519(private_key, *public_key);
  if (!shared) return false;
  symmetric_.mix_key(shared->view());
  return true;
}

bool NoiseHandshake::mix_static_static() {
  if (known_peer_ && remote_static_ == known_peer_->public_key) {
    symmetric_.mix_key(known_peer_->static_static.view());
    return true;
  }
  return mix_dh(local_static_, remote_static_);
}

bool NoiseHandshake::write_steps(ByteView payload, Bytes& out) {
  if (!ensure_ephemeral()) return false;
  out.insert(out.end(), ephemeral_public_.data(), ephemeral_public_.data() + kDhBytes);
  mix_ephemeral(ephemeral_public_);
  if (step_ == 0) {
    if (!mix_dh(ephemeral_, remote_static_)) return false;                             // es
    if (!symmetric_.encrypt_and_hash(local_static_public_.view(), out)) return false;  // s
    if (!mix_static_static()) return false;                                            // ss
  } else {
    if (!mix_dh(ephemeral_, remote_ephemeral_)) return false;  // ee
    if (!mix_dh(ephemeral_, remote_static_)) return false;     // se
    if (psk2_) symmetric_.mix_key_and_hash(psk_->view());
  }
  if (!symmetric_.encrypt_and_hash(payload, out)) return false;
  return out.size() <= kNoiseMaxMessageBytes;
}

bool NoiseHandshake::read_steps(ByteView message, std::size_t max_payload_bytes, Bytes& payload) {
  if (message.size() > kNoiseMaxMessageBytes || message.size() < kDhBytes) return false;
  PublicKey remote_ephemeral{};
  std::copy_n(message.begin(), kDhBytes, remote_ephemeral.data());
  remote_ephemeral_ = remote_ephemeral;
  ByteView rest = message.subspan(kDhBytes);
  mix_ephemeral(remote_ephemeral);
  if (step_ == 0) {
    if (!mix_dh(local_static_, remote_ephemeral_)) return false;  // es
    std::size_t sealed_static = symmetric_.sealed_size(kDhBytes);
    if (rest.size() < sealed_static) return false;
    PublicKey remote_static{};
    std::span<std::uint8_t> remote_static_bytes(remote_static.data(), kDhBytes);
    if (!symmetric_.decrypt_and_hash(rest.first(sealed_static), remote_static_bytes)) return false;  // s
    if (known_peer_ && remote_static != known_peer_->public_key) return false;
    remote_static_ = remote_static;
    rest = rest.subspan(sealed_static);
    if (!mix_static_static()) return false;  // ss
  } else {
    if (!mix_dh(ephemeral_, remote_ephemeral_)) return false;     // ee
    if (!mix_dh(local_static_, remote_ephemeral_)) return false;  // se
    if (psk2_) symmetric_.mix_key_and_hash(psk_->view());
  }
  std::size_t overhead = symmetric_.sealed_size(0);
  if (rest.size() < overhead || rest.size() - overhead > max_payload_bytes) return false;
  payload.resize(rest.size() - overhead);
  return symmetric_.decrypt_and_hash(rest, payload);
}

std::optional<Bytes> NoiseHandshake::write_message(ByteView payload) {
  if (!my_turn()) return std::nullopt;
  Bytes out;
  if (!write_steps(payload, out)) {
    step_ = kFailed;
    return std::nullopt;
  }
  ++step_;
  return out;
}

std::optional<Bytes> NoiseHandshake::read_message(ByteView message, std::size_t max_payload_bytes) {
  if (step_ < 0 || step_ >= kSteps || my_turn()) return std::nullopt;
  Bytes payload;
  if (!read_steps(message, max_payload_bytes, payload)) {
    step_ = kFailed;
    wipe(payload.data(), payload.size());
    return std::nullopt;
  }
  ++step_;
  return payload;
}

std::optional<NoiseTransport> NoiseHandshake::into_transport() const {
  if (!is_finished()) return std::nullopt;
  auto [initiator_to_responder, responder_to_initiator] = symmetric_.split();
  if (role_ == NoiseRole::Initiator) return NoiseTransport(initiator_to_responder, responder_to_initiator);
  return NoiseTransport(responder_to_initiator, initiator_to_responder);
}

}  // namespace tavro::crypto
