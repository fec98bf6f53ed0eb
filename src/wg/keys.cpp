#include "wg/keys.h"

#include "crypto/random.h"
#include "crypto/x25519.h"

namespace tavro::wg {

crypto::Key32 generate_private_key() {
  crypto::Key32 key;
  crypto::random_bytes(std::span(key.data(), key.size()));
  key.data()[0] &= 248;
  key.data()[31] &= 63;
  key.data()[31] |= 64;
  return key;
}

crypto::PublicKey public_key_from_private(const crypto::Key32& private_key) {
  // Only a scalar that X25519's clamping rules out gives no key; it maps to zeros.
  return crypto::public_key_of(private_key).value_or(crypto::PublicKey{});
}

}  // namespace tavro::wg
