#pragma once
// Noise transport keys with an explicit counter per message instead of an internal nonce,
// so that messages can be opened in any order; replay protection is the caller's.
#include <cstdint>
#include <span>

#include "crypto/aead.h"
#include "crypto/bytes.h"

namespace tavro::crypto {

// The Noise limit on one transport message (ciphertext and tag).
inline constexpr std::size_t kNoiseMaxMessageBytes = 65535;
inline constexpr std::size_t kNoiseMaxPlaintextBytes = kNoiseMaxMessageBytes - kAeadTagBytes;

class NoiseTransport {
 public:
  NoiseTransport(const Key32& send_key, const Key32& receive_key) : send_key_(send_key), receive_key_(receive_key) {}

  // Seals plaintext with nonce = counter into out (exactly plaintext.size() + 16 bytes; may be
  // the plaintext's own memory). False for a plaintext over the Noise limit or the reserved
  // counter 2^64-1.
  bool seal(std::uint64_t counter, ByteView plaintext, std::span<std::uint8_t> out) const;

  // Opens a ciphertext sealed with nonce = counter into out (exactly ciphertext.size() - 16 bytes).
  bool open(std::uint64_t counter, ByteView ciphertext, std::span<std::uint8_t> out) const;

 private:
  Key32 send_key_;
  Key32 receive_key_;
};

}  // namespace tavro::crypto
