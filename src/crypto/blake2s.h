#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>

#include "crypto/bytes.h"

namespace tavro::crypto {

// Unkeyed BLAKE2s-256 over the concatenation of the given pieces.
Digest32 blake2s_256(std::initializer_list<ByteView> pieces);

// BLAKE2s with a key of 0 to 32 bytes (0: unkeyed) and an output of out.size() bytes (1 to 32).
void blake2s_keyed_into(ByteView key, ByteView data, std::span<std::uint8_t> out);

// Keyed BLAKE2s as a MAC of N bytes, e.g. N = 16 for a 16-byte tag.
template <std::size_t N>
std::array<std::uint8_t, N> blake2s_keyed(const std::array<std::uint8_t, 32>& key, ByteView data) {
  static_assert(N >= 1 && N <= 32, "BLAKE2s output is 1 to 32 bytes");
  std::array<std::uint8_t, N> out{};
  blake2s_keyed_into(key, data, out);
  return out;
}

}  // namespace tavro::crypto
