#include "net/picture_hash.h"

#include <algorithm>

namespace tavro::net {
namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3;
constexpr std::size_t kHashChunkBytes = 64;
constexpr std::size_t kHashChunkStride = 7 * kHashChunkBytes;

}  // namespace

std::uint64_t picture_hash(std::span<const std::uint8_t> rgb) {
  std::uint64_t hash = kPictureHashBasis;
  for (std::size_t offset = 0; offset < rgb.size(); offset += kHashChunkStride) {
    std::size_t length = std::min(kHashChunkBytes, rgb.size() - offset);
    const std::uint8_t* chunk = rgb.data() + offset;
    std::uint64_t value = chunk[0] + 256u * chunk[length / 2] + 65536u * chunk[length - 1];
    hash = (hash ^ value) * kFnvPrime;
  }
  return hash;
}

}  // namespace tavro::net
