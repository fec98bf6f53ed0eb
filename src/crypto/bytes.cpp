#include "crypto/bytes.h"

#include <sodium.h>

namespace tavro::crypto {

void wipe(void* data, std::size_t size) { sodium_memzero(data, size); }

bool equal_constant_time(ByteView a, ByteView b) {
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tavro::crypto
