#include "crypto/x25519.h"

#include <sodium.h>

#include "crypto/random.h"
#include "crypto/sodium_ready.h"

namespace tavro::crypto {

std::optional<PublicKey> public_key_of(const Key32& private_key) {
  ensure_sodium();
  PublicKey public_key{};
  if (crypto_scalarmult_curve25519_base(public_key.data(), private_key.data()) != 0) return std::nullopt;
  return public_key;
}

std::optional<Key32> x25519(const Key32& private_key, const PublicKey& peer_public_key) {
  ensure_sodium();
  Key32 shared;
  // libsodium refuses an all-zero result itself; the explicit check keeps that promise here.
  if (crypto_scalarmult_curve25519(shared.data(), private_key.data(), peer_public_key.data()) != 0) return std::nullopt;
  if (sodium_is_zero(shared.data(), shared.size())) return std::nullopt;
  return shared;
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
