#pragma once
#include <array>
#include <cstdint>

#include "crypto/bytes.h"

namespace tavro::test {

// A key of 32 equal bytes: distinct, readable keys for tests.
inline crypto::Key32 key_filled_with(std::uint8_t fill) {
  std::array<std::uint8_t, 32> bytes{};
  bytes.fill(fill);
  return crypto::Key32(bytes);
}

}  // namespace tavro::test
