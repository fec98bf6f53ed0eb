#pragma once
// HMAC-BLAKE2s and the Noise key derivation built on it.
#include <array>
#include <utility>

#include "crypto/bytes.h"

namespace tavro::crypto {

// HMAC (RFC 2104) over BLAKE2s-256 with its 64-byte block.
Digest32 hmac_blake2s(ByteView key, ByteView data);

// Noise HKDF: two or three 32-byte outputs from a chaining key and input key material.
std::pair<Key32, Key32> noise_hkdf2(const Key32& chaining_key, ByteView input_key_material);
std::array<Key32, 3> noise_hkdf3(const Key32& chaining_key, ByteView input_key_material);

}  // namespace tavro::crypto
