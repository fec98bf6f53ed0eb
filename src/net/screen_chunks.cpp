#include "net/screen_chunks.h"

#include <algorithm>

#include "net/constants.h"

namespace tavro::net {

std::vector<ChunkSlice> plan_screen_chunks(std::size_t jpeg_bytes) {
  std::vector<ChunkSlice> slices;
  slices.reserve((jpeg_bytes + kChunkBytes - 1) / kChunkBytes);
  for (std::size_t offset = 0; offset < jpeg_bytes; offset += kChunkBytes) {
    std::size_t index = slices.size();
    slices.push_back({.offset = offset,
                      .length = std::min(kChunkBytes, jpeg_bytes - offset),
                      .pause_after = (index + 1) % kChunksBeforePause == 0});
  }
  return slices;
}

}  // namespace tavro::net
