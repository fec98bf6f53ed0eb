#include "crypto/hkdf.h"

#include <blake2.h>

#include <algorithm>
#include <stdexcept>

#include "crypto/blake2s.h"

namespace tavro::crypto {
namespace {

constexpr std::size_t kBlockBytes = BLAKE2S_BLOCKBYTES;

Digest32 hmac_pieces(ByteView key, std::initializer_list<ByteView> pieces) {
  std::array<std::uint8_t, kBlockBytes> block{};
  if (key.size() > kBlockBytes) {
    Digest32 hashed = blake2s_256({key});
    std::copy(hashed.begin(), hashed.end(), block.begin());
    wipe(hashed.data(), hashed.size());
  } else {
    std::copy(key.begin(), key.end(), block.begin());
  }
  std::array<std::uint8_t, kBlockBytes> pad{};
  for (std::size_t i = 0; i < kBlockBytes; ++i) pad[i] = block[i] ^ 0x36;

  blake2s_state state;
  Digest32 inner{};
  if (blake2s_init(&state, inner.size()) != 0) throw std::logic_error("blake2s_init");
  blake2s_update(&state, pad.data(), pad.size());
  for (ByteView piece : pieces) blake2s_update(&state, piece.data(), piece.size());
  blake2s_final(&state, inner.data(), inner.size());

  for (std::size_t i = 0; i < kBlockBytes; ++i) pad[i] = block[i] ^ 0x5c;
  Digest32 outer = blake2s_256({pad, inner});
  wipe(block.data(), block.size());
  wipe(pad.data(), pad.size());
  wipe(inner.data(), inner.size());
  wipe(&state, sizeof state);
  return outer;
}

// Output i is HMAC(temp_key, output i-1 || i), the first without a predecessor.
template <std::size_t N>
std::array<Key32, N> hkdf(const Key32& chaining_key, ByteView input_key_material) {
  Digest32 temp_key = hmac_pieces(chaining_key.view(), {input_key_material});
  std::array<Key32, N> outputs;
  Digest32 previous{};
  for (std::size_t i = 0; i < N; ++i) {
    const std::uint8_t counter[1] = {static_cast<std::uint8_t>(i + 1)};
    previous = i == 0 ? hmac_pieces(temp_key, {counter}) : hmac_pieces(temp_key, {previous, counter});
    outputs[i] = Key32(previous);
  }
  wipe(temp_key.data(), temp_key.size());
  wipe(previous.data(), previous.size());
  return outputs;
}

}  // namespace

Digest32 hmac_blake2s(ByteView key, ByteView data) { return hmac_pieces(key, {data}); }

std::pair<Key32, Key32> noise_hkdf2(const Key32& chaining_key, ByteView input_key_material) {
  auto [first, second] = hkdf<2>(chaining_key, input_key_material);
  return {first, second};
}

std::array<Key32, 3> noise_hkdf3(const Key32& chaining_key, ByteView input_key_material) {
  return hkdf<3>(chaining_key, input_key_material);
}

}  // namespace tavro::crypto
