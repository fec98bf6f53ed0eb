#pragma once
#include <initializer_list>

#include "crypto/bytes.h"

namespace tavro::crypto {

// Unkeyed BLAKE2s-256 over the concatenation of the given pieces.
Digest32 blake2s_256(std::initializer_list<ByteView> pieces);

}  // namespace tavro::crypto
