#pragma once
#include <optional>

#include "crypto/bytes.h"

namespace tavro::crypto {

struct KeyPair {
  Key32 private_key;
  PublicKey public_key{};
};

// A fresh X25519 key pair from the operating system's generator; none when the
// library reports a failure (a degenerate public key).
std::optional<KeyPair> generate_keypair();

// The public key that belongs to a private key.
std::optional<PublicKey> public_key_of(const Key32& private_key);

// The X25519 shared secret; none when it is all zero (a low-order peer key).
std::optional<Key32> x25519(const Key32& private_key, const PublicKey& peer_public_key);

}  // namespace tavro::crypto
