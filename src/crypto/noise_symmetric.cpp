#include "crypto/noise_symmetric.h"

#include <algorithm>

#include "crypto/aead.h"
#include "crypto/blake2s.h"
#include "crypto/hkdf.h"

namespace tavro::crypto {

NoiseSymmetric::NoiseSymmetric(std::string_view protocol_name) {
  if (protocol_name.size() <= hash_.size()) {
    std::copy(protocol_name.begin(), protocol_name.end(), hash_.begin());
  } else {
    hash_ = blake2s_256({as_bytes(protocol_name)});
  }
  chaining_key_ = Key32(hash_);
}

void NoiseSymmetric::mix_hash(ByteView data) { hash_ = blake2s_256({hash_, data}); }

void NoiseSymmetric::mix_key(ByteView input_key_material) {
  auto [chaining_key, key] = noise_hkdf2(chaining_key_, input_key_material);
  chaining_key_ = chaining_key;
  key_ = key;
  has_key_ = true;
  nonce_ = 0;
}

void NoiseSymmetric::mix_key_and_hash(ByteView input_key_material) {
  auto outputs = noise_hkdf3(chaining_key_, input_key_material);
  chaining_key_ = outputs[0];
  mix_hash(outputs[1].view());
  key_ = outputs[2];
  has_key_ = true;
  nonce_ = 0;
}

std::size_t NoiseSymmetric::sealed_size(std::size_t plaintext_size) const {
  return plaintext_size + (has_key_ ? kAeadTagBytes : 0);
}

bool NoiseSymmetric::encrypt_and_hash(ByteView plaintext, Bytes& out) {
  std::size_t start = out.size();
  out.resize(start + sealed_size(plaintext.size()));
  std::span<std::uint8_t> sealed(out.data() + start, out.size() - start);
  if (has_key_) {
    if (!aead_seal(key_, nonce_, hash_, plaintext, sealed)) return false;
    ++nonce_;
  } else {
    std::copy(plaintext.begin(), plaintext.end(), sealed.begin());
  }
  mix_hash(sealed);
  return true;
}

bool NoiseSymmetric::decrypt_and_hash(ByteView ciphertext, std::span<std::uint8_t> out) {
  if (has_key_) {
    if (!aead_open(key_, nonce_, hash_, ciphertext, out)) return false;
    ++nonce_;
  } else {
    if (out.size() != ciphertext.size()) return false;
    std::copy(ciphertext.begin(), ciphertext.end(), out.begin());
  }
  mix_hash(ciphertext);
  return true;
}

std::pair<Key32, Key32> NoiseSymmetric::split() const { return noise_hkdf2(chaining_key_, ByteView()); }

}  // namespace tavro::crypto
