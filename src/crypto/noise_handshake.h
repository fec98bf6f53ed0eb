#pragma once
// The Noise IK handshake, with or without the psk2 modifier:
//   <- s
//   -> e, es, s, ss
//   <- e, ee, se, psk     (psk only with psk2)
// The protocol name chooses the variant; name and prologue are parameters so that the partner
// session and a WireGuard-style tunnel can both use it.
#include <cstddef>
#include <optional>
#include <string_view>

#include "crypto/bytes.h"
#include "crypto/noise_symmetric.h"
#include "crypto/noise_transport.h"

namespace tavro::crypto {

inline constexpr std::string_view kNoiseIkPsk2Name = "Noise_IKpsk2_25519_ChaChaPoly_BLAKE2s";
inline constexpr std::string_view kNoiseIkName = "Noise_IK_25519_ChaChaPoly_BLAKE2s";

enum class NoiseRole { Initiator, Responder };

// The one peer a caller talks to, with the agreement of both static keys computed once.
struct StaticPeer {
  PublicKey public_key{};
  Key32 static_static;  // DH(local_static, public_key)
};

struct NoiseSetup {
  std::string_view protocol_name{};  // kNoiseIkPsk2Name or kNoiseIkName
  ByteView prologue{};
  Key32 local_static{};
  std::optional<PublicKey> remote_static{};        // the initiator's pre-message; responders leave it empty
  std::optional<Key32> psk{};                      // required with psk2, refused without
  std::optional<Key32> ephemeral{};                // a fixed ephemeral key, for test vectors only
  std::optional<PublicKey> local_static_public{};  // local_static's public key, when the caller has it
  // Takes the place of the static-static agreement with that peer; a responder then refuses
  // message 1 from any other static key before its second agreement.
  std::optional<StaticPeer> known_peer{};
};

class NoiseHandshake {
 public:
  // None for an unknown protocol name or keys that do not fit the role and variant.
  static std::optional<NoiseHandshake> start(NoiseRole role, const NoiseSetup& setup);

  // Replaces the pre-shared key before it is mixed in; the responder may learn which key
  // to use only from message 1. False when the variant has none or it is already mixed in.
  bool set_psk(const Key32& psk);

  // The next message with this payload; none when it is not this side's turn, or on failure.
  std::optional<Bytes> write_message(ByteView payload);

  // The payload of the partner's next message; none when it does not authenticate, is
  // malformed, its payload is over max_payload_bytes, or it is not the partner's turn.
  // Any failure ends the handshake.
  std::optional<Bytes> read_message(ByteView message, std::size_t max_payload_bytes);

  bool is_finished() const { return step_ == kSteps; }
  // The partner's static key: the initiator's from the start, the responder's after message 1.
  const std::optional<PublicKey>& remote_static() const { return remote_static_; }
  const Digest32& handshake_hash() const { return symmetric_.hash(); }

  // The transport keys once both messages are done.
  std::optional<NoiseTransport> into_transport() const;

 private:
  static constexpr int kSteps = 2;
  static constexpr int kFailed = -1;

  NoiseHandshake(NoiseRole role, std::string_view protocol_name) : role_(role), symmetric_(protocol_name) {}

  bool my_turn() const;
  // The ephemeral key pair is made when this side first writes, so reading costs no key work.
  bool ensure_ephemeral();
  void mix_ephemeral(const PublicKey& ephemeral_public);
  bool mix_dh(const Key32& private_key, const std::optional<PublicKey>& public_key);
  bool mix_static_static();
  bool write_steps(ByteView payload, Bytes& out);
  bool read_steps(ByteView message, std::size_t max_payload_bytes, Bytes& payload);

  NoiseRole role_;
  NoiseSymmetric symmetric_;
  int step_ = 0;
  bool psk2_ = false;
  Key32 local_static_;
  PublicKey local_static_public_{};
  Key32 ephemeral_;
  bool has_ephemeral_ = false;
  bool fixed_ephemeral_ = false;
  PublicKey ephemeral_public_{};
  std::optional<PublicKey> remote_static_;
  std::optional<PublicKey> remote_ephemeral_;
  std::optional<Key32> psk_;
  std::optional<StaticPeer> known_peer_;
};

}  // namespace tavro::crypto
