#include "net/screen_chunks.h"

#include <algorithm>

#include "net/constants.h"

namespace tavro::net {
namespace {

ChunkSlice slice_of(std::size_t jpeg_bytes, std::size_t index, std::size_t position) {
  std::size_t offset = index * kChunkBytes;
  return {.offset = offset,
          .length = std::min(kChunkBytes, jpeg_bytes - offset),
          .pause_after = (position + 1) % kChunksBeforePause == 0};
}

}  // namespace

std::size_t screen_chunk_count(std::size_t jpeg_bytes) { return (jpeg_bytes + kChunkBytes - 1) / kChunkBytes; }

std::vector<ChunkSlice> plan_screen_chunks(std::size_t jpeg_bytes) {
  std::vector<ChunkSlice> slices;
  std::size_t count = screen_chunk_count(jpeg_bytes);
  slices.reserve(count);
  for (std::size_t index = 0; index < count; ++index) slices.push_back(slice_of(jpeg_bytes, index, index));
  return slices;
}

std::vector<ChunkSlice> plan_chunk_share(std::size_t jpeg_bytes, std::span<const std::uint16_t> indexes) {
  std::vector<ChunkSlice> slices;
  slices.reserve(indexes.size());
  for (std::uint16_t index : indexes) slices.push_back(slice_of(jpeg_bytes, index, slices.size()));
  return slices;
}

}  // namespace tavro::net
