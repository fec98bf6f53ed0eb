#pragma once
// Which transport counters a session has accepted: the highest and the 63 below it.
#include <cstdint>

namespace tavro::net {

struct ReplayWindow {
  std::uint64_t replay_max = 0;   // highest accepted counter
  std::uint64_t replay_bits = 0;  // bit d: counter replay_max - d was accepted
  bool replay_seen = false;       // false until the first accepted packet
};

// Records the counter of an authenticated packet; false when it is replayed or too old.
bool accept_counter(ReplayWindow& window, std::uint64_t counter);

}  // namespace tavro::net
