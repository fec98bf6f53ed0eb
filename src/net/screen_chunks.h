#pragma once
// How one encoded picture is cut into ScreenChunk messages and paced.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavro::net {

struct ChunkSlice {
  std::size_t offset = 0;  // a multiple of 1150: the chunk index is offset / 1150
  std::size_t length = 0;
  bool pause_after = false;  // the sender sleeps briefly after this chunk
  friend bool operator==(const ChunkSlice&, const ChunkSlice&) = default;
};

// ceil(bytes / 1150): the chunk count of a picture of that many bytes.
std::size_t screen_chunk_count(std::size_t jpeg_bytes);

// ceil(bytes / 1150) slices, the last one shorter; a pause after every 48th.
std::vector<ChunkSlice> plan_screen_chunks(std::size_t jpeg_bytes);

// The slices of the given chunks of a picture, in the given order, paced as a whole picture
// is: a pause after every 48th of them.
std::vector<ChunkSlice> plan_chunk_share(std::size_t jpeg_bytes, std::span<const std::uint16_t> indexes);

}  // namespace tavro::net
