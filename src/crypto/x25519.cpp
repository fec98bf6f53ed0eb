#include "crypto/x25519.h"

#include <sodium.h>

#include "crypto/random.h"

namespace tavro::crypto {

std::optional<PublicKey> public_key_of(const Key32& private_key) {
  PublicKey public_key{};
  if (crypto_scalarmult_curve25519_base(public_key.data(), private_key.data()) != 0) return std::nullopt;
  return public_key;
}

std::optional<KeyPair> generate_keypair() {
  KeyPair pair;
  random_bytes(std::span(pair.private_key.data(), pair.private_key.size()));
  auto public_key = public_key_of(pair.private_key);
  if (!public_key) return std::nullopt;
  pair.public_key = *public_key;
  return pair;
}

}  // namespace tavro::crypto
