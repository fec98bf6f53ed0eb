#pragma once
// XChaCha20-Poly1305 with a random 24-byte nonce: for data at rest, where
// nonces cannot be counted.
#include <optional>

#include "crypto/aead.h"
#include "crypto/bytes.h"

namespace tavro::crypto {

inline constexpr std::size_t kXNonceBytes = 24;

// Returns nonce || ciphertext || tag.
Bytes xaead_seal(const Key32& key, ByteView plaintext, ByteView associated_data);

// Opens what xaead_seal made; none when the input is short or does not authenticate.
std::optional<Bytes> xaead_open(const Key32& key, ByteView sealed, ByteView associated_data);

}  // namespace tavro::crypto
