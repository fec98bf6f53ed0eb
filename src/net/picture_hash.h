#pragma once
// A cheap change test for captured pictures: FNV-1a over three bytes of every seventh
// 64-byte chunk, so an unchanged screen costs almost nothing before it is skipped.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavro::net {

inline constexpr std::uint64_t kPictureHashBasis = 0xcbf29ce484222325;

std::uint64_t picture_hash(std::span<const std::uint8_t> rgb);

// The offsets of the bytes the hash reads in a picture of `bytes` bytes, in the order it reads
// them (three a sampled chunk), so that a picture never made in RGB can be hashed from them.
std::vector<std::uint32_t> picture_hash_offsets(std::size_t bytes);

// The same hash taken in while a picture is being made top to bottom, so each sampled chunk is
// read while it is fresh.
class PictureHashing {
 public:
  // Takes in the sampled chunks that lie wholly within the first `ready` bytes of `rgb`.
  void advance(std::span<const std::uint8_t> rgb, std::size_t ready);
  // The hash of the chunks taken in so far.
  std::uint64_t so_far() const { return hash_; }
  // The hash of the whole of `rgb`, taking in the chunks not taken yet.
  std::uint64_t finish(std::span<const std::uint8_t> rgb);
  // The same from the sampled bytes alone of a picture of `bytes` bytes (picture_hash_offsets'
  // bytes in its order), the picture's first `ready` bytes being final.
  void advance_sampled(std::span<const std::uint8_t> samples, std::size_t bytes, std::size_t ready);
  std::uint64_t finish_sampled(std::span<const std::uint8_t> samples, std::size_t bytes);

 private:
  // Takes in the chunks wholly within the first `ready` of `bytes` bytes; value(offset, length)
  // gives a chunk's three bytes as one number.
  template <class ChunkValue>
  void advance_with(std::size_t bytes, std::size_t ready, ChunkValue value);

  std::uint64_t hash_ = kPictureHashBasis;
  std::size_t next_chunk_ = 0;  // offset of the next sampled chunk
};

}  // namespace tavro::net
