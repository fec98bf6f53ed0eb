#pragma once
// Tunnel key pairs.
#include "crypto/bytes.h"

namespace tavro::wg {

// 32 random bytes clamped for X25519.
crypto::Key32 generate_private_key();

// X25519 of the private key with the base point 9.
crypto::PublicKey public_key_from_private(const crypto::Key32& private_key);

}  // namespace tavro::wg
