#pragma once
// Cuts a burst of datagrams into runs the kernel can send as one segmented send (UDP GSO):
// datagrams of one size, the last of a run allowed to be shorter, within the kernel's bounds.
#include <cstddef>
#include <span>
#include <vector>

#include "crypto/bytes.h"

namespace tavro::net {

struct SegmentRun {
  std::size_t begin = 0;          // the run's first datagram
  std::size_t end = 0;            // past its last
  std::size_t segment_bytes = 0;  // the size of all but its last datagram
  friend bool operator==(const SegmentRun&, const SegmentRun&) = default;
};

// At most 64 datagrams and 65507 bytes a run (what one IPv4 UDP send may carry), in order,
// covering every datagram; a run of one is a datagram sent on its own.
std::vector<SegmentRun> segment_runs(std::span<const crypto::ByteView> datagrams);

}  // namespace tavro::net
