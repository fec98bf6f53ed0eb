#include "crypto/aead.h"

#include <sodium.h>

#include <array>

#include "crypto/sodium_ready.h"

namespace tavro::crypto {
namespace {

using NoiseNonce = std::array<std::uint8_t, crypto_aead_chacha20poly1305_IETF_NPUBBYTES>;

NoiseNonce noise_nonce(std::uint64_t counter) {
  NoiseNonce nonce{};
  for (std::size_t i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
  return nonce;
}

}  // namespace

bool aead_seal(const Key32& key, std::uint64_t counter, ByteView associated_data, ByteView plaintext,
               std::span<std::uint8_t> out) {
  if (out.size() != plaintext.size() + kAeadTagBytes) return false;
  ensure_sodium();
  NoiseNonce nonce = noise_nonce(counter);
  crypto_aead_chacha20poly1305_ietf_encrypt(out.data(), nullptr, plaintext.data(), plaintext.size(),
                                            associated_data.data(), associated_data.size(), nullptr, nonce.data(),
                                            key.data());
  return true;
}

bool aead_open(const Key32& key, std::uint64_t counter, ByteView associated_data, ByteView ciphertext,
               std::span<std::uint8_t> out) {
  if (ciphertext.size() < kAeadTagBytes || out.size() != ciphertext.size() - kAeadTagBytes) return false;
  ensure_sodium();
  NoiseNonce nonce = noise_nonce(counter);
  return crypto_aead_chacha20poly1305_ietf_decrypt(out.data(), nullptr, nullptr, ciphertext.data(), ciphertext.size(),
                                                   associated_data.data(), associated_data.size(), nonce.data(),
                                                   key.data()) == 0;
}

}  // namespace tavro::crypto
