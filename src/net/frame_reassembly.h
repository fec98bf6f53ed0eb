#pragma once
// The receiving side of the screen stream: chunks of several frames in flight, each frame
// kept until all its chunks are there, older and surplus frames dropped.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "crypto/bytes.h"
#include "net/inner_messages.h"

namespace tavro::net {

struct PartialFrame {
  std::vector<std::optional<crypto::Bytes>> slots;  // chunk i in slot i
  std::uint64_t count = 0;                          // the chunk count the entry was made with
  std::uint64_t received = 0;                       // filled slots
  std::size_t stored_bytes = 0;                     // held against the per-frame bound
};

using PendingFrames = std::map<std::uint32_t, PartialFrame>;

// The entry of a frame number, made with count empty slots when absent.
PartialFrame& pending_frame_entry(PendingFrames& pending, std::uint32_t frame, std::uint64_t count);

// Removes every entry numbered at most up_to.
void drop_stale_partial_frames(PendingFrames& pending, std::uint32_t up_to);

// Stores one chunk and returns the whole JPEG once it completed its frame. Chunks that break
// the rules (count 0 or above 4096, index outside the count, the last completed frame or an
// older one, a count differing from the frame's, a duplicate, a frame over 8 MiB) are dropped.
// last_frame is the number of the last completely reassembled frame (0 before the first).
std::optional<crypto::Bytes> reassemble_screen_chunk(PendingFrames& pending_frames, std::uint32_t& last_frame,
                                                     const ScreenChunk& chunk);

}  // namespace tavro::net
