#include "net/picture_hash.h"

#include <algorithm>

namespace tavro::net {
namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3;
constexpr std::size_t kHashChunkBytes = 64;
constexpr std::size_t kHashChunkStride = 7 * kHashChunkBytes;

}  // namespace

template <class ChunkValue>
void PictureHashing::advance_with(std::size_t bytes, std::size_t ready, ChunkValue value) {
  ready = std::min(ready, bytes);
  for (; next_chunk_ < bytes; next_chunk_ += kHashChunkStride) {
    std::size_t length = std::min(kHashChunkBytes, bytes - next_chunk_);
    if (next_chunk_ + length > ready) return;
    hash_ = (hash_ ^ value(next_chunk_, length)) * kFnvPrime;
  }
}

void PictureHashing::advance(std::span<const std::uint8_t> rgb, std::size_t ready) {
  advance_with(rgb.size(), ready, [&](std::size_t offset, std::size_t length) {
    const std::uint8_t* chunk = rgb.data() + offset;
    return chunk[0] + 256u * chunk[length / 2] + 65536u * chunk[length - 1];
  });
}

void PictureHashing::advance_sampled(std::span<const std::uint8_t> samples, std::size_t bytes, std::size_t ready) {
  // Too few samples for the picture: the hash stops where they do.
  bytes = std::min(bytes, samples.size() / 3 * kHashChunkStride);
  advance_with(bytes, ready, [&](std::size_t offset, std::size_t) {
    const std::uint8_t* chunk = samples.data() + offset / kHashChunkStride * 3;
    return chunk[0] + 256u * chunk[1] + 65536u * chunk[2];
  });
}

std::uint64_t PictureHashing::finish_sampled(std::span<const std::uint8_t> samples, std::size_t bytes) {
  advance_sampled(samples, bytes, bytes);
  return hash_;
}

std::vector<std::uint32_t> picture_hash_offsets(std::size_t bytes) {
  std::vector<std::uint32_t> offsets;
  offsets.reserve((bytes + kHashChunkStride - 1) / kHashChunkStride * 3);
  for (std::size_t offset = 0; offset < bytes; offset += kHashChunkStride) {
    std::size_t length = std::min(kHashChunkBytes, bytes - offset);
    for (std::size_t at : {offset, offset + length / 2, offset + length - 1}) {
      offsets.push_back(static_cast<std::uint32_t>(at));
    }
  }
  return offsets;
}

std::uint64_t PictureHashing::finish(std::span<const std::uint8_t> rgb) {
  advance(rgb, rgb.size());
  return hash_;
}

std::uint64_t picture_hash(std::span<const std::uint8_t> rgb) { return PictureHashing().finish(rgb); }

}  // namespace tavro::net
