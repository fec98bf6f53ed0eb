#include "crypto/sodium_ready.h"

#include <sodium.h>

#include <stdexcept>

namespace tavro::crypto {

void ensure_sodium() {
  // sodium_init is idempotent and thread-safe; it fails only without a usable entropy source.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not start");
}

}  // namespace tavro::crypto
