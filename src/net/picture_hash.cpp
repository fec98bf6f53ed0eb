#include "net/picture_hash.h"

#include <algorithm>

namespace tavro::net {
namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3;
constexpr std::size_t kHashChunkBytes = 64;
constexpr std::size_t kHashChunkStride = 7 * kHashChunkBytes;

}  // namespace

void PictureHashing::advance(std::span<const std::uint8_t> rgb, std::size_t ready) {
  ready = std::min(ready, rgb.size());
  for (; next_chunk_ < rgb.size(); next_chunk_ += kHashChunkStride) {
    std::size_t length = std::min(kHashChunkBytes, rgb.size() - next_chunk_);
    if (next_chunk_ + length > ready) return;
    const std::uint8_t* chunk = rgb.data() + next_chunk_;
    std::uint64_t value = chunk[0] + 256u * chunk[length / 2] + 65536u * chunk[length - 1];
    hash_ = (hash_ ^ value) * kFnvPrime;
  }
}

std::uint64_t PictureHashing::finish(std::span<const std::uint8_t> rgb) {
  advance(rgb, rgb.size());
  return hash_;
}

std::uint64_t picture_hash(std::span<const std::uint8_t> rgb) { return PictureHashing().finish(rgb); }

}  // namespace tavro::net
