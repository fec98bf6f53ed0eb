#pragma once
// The Noise SymmetricState (chaining key, handshake hash, cipher key and its nonce), used by
// the handshake only.
#include <cstdint>
#include <string_view>

#include "crypto/bytes.h"

namespace tavro::crypto {

class NoiseSymmetric {
 public:
  explicit NoiseSymmetric(std::string_view protocol_name);

  void mix_hash(ByteView data);
  void mix_key(ByteView input_key_material);
  void mix_key_and_hash(ByteView input_key_material);

  // Size of what encrypt_and_hash makes of a plaintext of this size.
  std::size_t sealed_size(std::size_t plaintext_size) const;
  // Appends the ciphertext (or, before any key, the plaintext) to out and mixes it into the hash.
  bool encrypt_and_hash(ByteView plaintext, Bytes& out);
  // Opens what encrypt_and_hash made; out must hold exactly the plaintext size.
  bool decrypt_and_hash(ByteView ciphertext, std::span<std::uint8_t> out);

  // The two transport keys: initiator-to-responder first.
  std::pair<Key32, Key32> split() const;
  const Digest32& hash() const { return hash_; }

 private:
  Key32 chaining_key_;
  Digest32 hash_{};
  Key32 key_;
  bool has_key_ = false;
  std::uint64_t nonce_ = 0;
};

}  // namespace tavro::crypto
