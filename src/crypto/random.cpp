#include "crypto/random.h"

#include <sodium.h>

#include <stdexcept>

namespace tavro::crypto {
namespace {

void ensure_sodium() {
  // sodium_init is idempotent and thread-safe; it fails only without a usable entropy source.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not start");
}

}  // namespace

void random_bytes(std::span<std::uint8_t> out) {
  ensure_sodium();
  randombytes_buf(out.data(), out.size());
}

std::uint32_t random_u32() {
  ensure_sodium();
  return randombytes_random();
}

std::uint32_t random_uniform(std::uint32_t upper_bound) {
  ensure_sodium();
  return randombytes_uniform(upper_bound);
}

}  // namespace tavro::crypto
