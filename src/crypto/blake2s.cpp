#include "crypto/blake2s.h"

#include <blake2.h>

#include <stdexcept>

namespace tavro::crypto {

Digest32 blake2s_256(std::initializer_list<ByteView> pieces) {
  blake2s_state state;
  Digest32 digest{};
  // Unkeyed init with a valid length cannot fail; a failure here means a broken library.
  if (blake2s_init(&state, digest.size()) != 0) throw std::logic_error("blake2s_init");
  for (ByteView piece : pieces) blake2s_update(&state, piece.data(), piece.size());
  blake2s_final(&state, digest.data(), digest.size());
  wipe(&state, sizeof state);
  return digest;
}

void blake2s_keyed_into(ByteView key, ByteView data, std::span<std::uint8_t> out) {
  if (out.empty() || out.size() > BLAKE2S_OUTBYTES || key.size() > BLAKE2S_KEYBYTES) {
    throw std::logic_error("blake2s lengths");
  }
  if (blake2s(out.data(), data.data(), key.data(), out.size(), data.size(), key.size()) != 0) {
    throw std::logic_error("blake2s keyed");
  }
}

}  // namespace tavro::crypto
