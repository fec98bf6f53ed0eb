#pragma once
// How one encoded picture is cut into ScreenChunk messages and paced.
#include <cstddef>
#include <vector>

namespace tavro::net {

struct ChunkSlice {
  std::size_t offset = 0;
  std::size_t length = 0;
  bool pause_after = false;  // the sender sleeps briefly after this chunk
  friend bool operator==(const ChunkSlice&, const ChunkSlice&) = default;
};

// ceil(bytes / 1150) slices, the last one shorter; a pause after every 48th.
std::vector<ChunkSlice> plan_screen_chunks(std::size_t jpeg_bytes);

}  // namespace tavro::net
