#pragma once
#include <cstdint>
#include <span>

namespace tavro::crypto {

// Fills the buffer from the operating system's cryptographic generator.
void random_bytes(std::span<std::uint8_t> out);

// A uniform 32-bit value from the same generator.
std::uint32_t random_u32();

// A uniform draw from 0 to upper_bound - 1 without modulo bias (upper_bound >= 1).
std::uint32_t random_uniform(std::uint32_t upper_bound);

}  // namespace tavro::crypto
