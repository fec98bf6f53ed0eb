#include "crypto/xaead.h"

#include <sodium.h>

#include "crypto/random.h"
#include "crypto/sodium_ready.h"

namespace tavro::crypto {

Bytes xaead_seal(const Key32& key, ByteView plaintext, ByteView associated_data) {
  ensure_sodium();
  Bytes sealed(kXNonceBytes + plaintext.size() + kAeadTagBytes);
  random_bytes(std::span(sealed.data(), kXNonceBytes));
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kXNonceBytes, &written, plaintext.data(), plaintext.size(),
                                             associated_data.data(), associated_data.size(), nullptr, sealed.data(),
                                             key.data());
  sealed.resize(kXNonceBytes + written);
  return sealed;
}

std::optional<Bytes> xaead_open(const Key32& key, ByteView sealed, ByteView associated_data) {
  if (sealed.size() < kXNonceBytes + kAeadTagBytes) return std::nullopt;
  ensure_sodium();
  Bytes plaintext(sealed.size() - kXNonceBytes - kAeadTagBytes);
  unsigned long long written = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(plaintext.data(), &written, nullptr, sealed.data() + kXNonceBytes,
                                                 sealed.size() - kXNonceBytes, associated_data.data(),
                                                 associated_data.size(), sealed.data(), key.data()) != 0) {
    return std::nullopt;
  }
  plaintext.resize(written);
  return plaintext;
}

}  // namespace tavro::crypto
