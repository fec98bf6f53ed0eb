#pragma once
// A cheap change test for captured pictures: FNV-1a over three bytes of every seventh
// 64-byte chunk, so an unchanged screen costs almost nothing before it is skipped.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavro::net {

inline constexpr std::uint64_t kPictureHashBasis = 0xcbf29ce484222325;

std::uint64_t picture_hash(std::span<const std::uint8_t> rgb);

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

 private:
  std::uint64_t hash_ = kPictureHashBasis;
  std::size_t next_chunk_ = 0;  // offset of the next sampled chunk
};

}  // namespace tavro::net
