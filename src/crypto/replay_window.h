#pragma once
// Which transport counters a session has accepted: the highest and the 63 below it. Shared by
// the partner session and the tunnel, whose protocols keep the same window.
#include <cstdint>

namespace tavro::crypto {

inline constexpr std::uint64_t kReplayWindowCounters = 64;

struct ReplayWindow {
  std::uint64_t highest = 0;  // highest accepted counter
  std::uint64_t bitmap = 0;   // bit d: counter highest - d was accepted
  bool seen_any = false;      // false until the first accepted packet
};

// Records the counter of an authenticated packet; false when it is replayed or too old.
bool accept_counter(ReplayWindow& window, std::uint64_t counter);

}  // namespace tavro::crypto
