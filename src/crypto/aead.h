#pragma once
// ChaCha20-Poly1305 (IETF) with the Noise nonce: 32 zero bits, then a 64-bit counter, little-endian.
#include <cstdint>
#include <span>

#include "crypto/bytes.h"

namespace tavro::crypto {

inline constexpr std::size_t kAeadTagBytes = 16;

// Writes ciphertext and tag to out, which must hold exactly plaintext.size() + 16 bytes.
// out may be the same memory as plaintext (in-place); false only on a wrong out size.
bool aead_seal(const Key32& key, std::uint64_t counter, ByteView associated_data, ByteView plaintext,
               std::span<std::uint8_t> out);

// Writes the plaintext to out, which must hold exactly ciphertext.size() - 16 bytes;
// false when the sizes are wrong or the tag does not authenticate (out is then zeroed).
bool aead_open(const Key32& key, std::uint64_t counter, ByteView associated_data, ByteView ciphertext,
               std::span<std::uint8_t> out);

}  // namespace tavro::crypto
