#include "crypto/bytes.h"

#include <sodium.h>

namespace tavro::crypto {

void wipe(void* data, std::size_t size) { sodium_memzero(data, size); }

}  // namespace tavro::crypto
