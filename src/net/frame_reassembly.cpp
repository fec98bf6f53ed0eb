#include "net/frame_reassembly.h"

#include "net/constants.h"

namespace tavro::net {
namespace {

crypto::Bytes joined(PartialFrame& frame) {
  crypto::Bytes jpeg;
  jpeg.reserve(frame.stored_bytes);
  for (std::optional<crypto::Bytes>& slot : frame.slots) jpeg.insert(jpeg.end(), slot->begin(), slot->end());
  return jpeg;
}

}  // namespace

PartialFrame& pending_frame_entry(PendingFrames& pending, std::uint32_t frame, std::uint64_t count) {
  auto [entry, made] = pending.try_emplace(frame);
  if (made) {
    entry->second.slots.resize(count);
    entry->second.count = count;
  }
  return entry->second;
}

void drop_stale_partial_frames(PendingFrames& pending, std::uint32_t up_to) {
  pending.erase(pending.begin(), pending.upper_bound(up_to));
}

std::optional<crypto::Bytes> reassemble_screen_chunk(PendingFrames& pending_frames, std::uint32_t& last_frame,
                                                     const ScreenChunk& chunk) {
  std::uint64_t count = chunk.chunk_count;
  // The sender repeats a still picture under its number: chunks of the last completed frame
  // are copies of a picture already shown.
  if (count == 0 || count > kMaxFrameChunks || chunk.chunk_index >= count || chunk.frame <= last_frame) {
    return std::nullopt;
  }
  PartialFrame& entry = pending_frame_entry(pending_frames, chunk.frame, count);
  // The count is compared first, so the index lies inside the entry's slots.
  if (entry.count != count || entry.slots[chunk.chunk_index] ||
      entry.stored_bytes + chunk.data.size() > kMaxFrameBytes) {
    // A refused first chunk leaves no empty entry behind.
    if (entry.received == 0) pending_frames.erase(chunk.frame);
    return std::nullopt;
  }
  entry.slots[chunk.chunk_index].emplace(chunk.data.begin(), chunk.data.end());
  entry.stored_bytes += chunk.data.size();
  ++entry.received;

  std::optional<crypto::Bytes> jpeg;
  if (entry.received == entry.count) {
    jpeg = joined(entry);
    pending_frames.erase(chunk.frame);
    last_frame = chunk.frame;
    drop_stale_partial_frames(pending_frames, chunk.frame);
  }
  if (pending_frames.size() > kMaxPendingFrames) {
    pending_frames.erase(pending_frames.begin());
  }
  return jpeg;
}

}  // namespace tavro::net
