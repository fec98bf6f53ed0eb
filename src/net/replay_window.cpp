#include "net/replay_window.h"

#include "net/constants.h"

namespace tavro::net {

bool accept_counter(ReplayWindow& window, std::uint64_t counter) {
  if (!window.replay_seen) {
    window.replay_seen = true;
    window.replay_max = counter;
    window.replay_bits = 1;
    return true;
  }
  if (counter > window.replay_max) {
    std::uint64_t ahead = counter - window.replay_max;
    window.replay_bits = ahead < kReplayWindowCounters ? (window.replay_bits << ahead) | 1 : 1;
    window.replay_max = counter;
    return true;
  }
  std::uint64_t behind = window.replay_max - counter;
  if (behind >= kReplayWindowCounters) return false;
  std::uint64_t bit = std::uint64_t{1} << behind;
  if (window.replay_bits & bit) return false;
  window.replay_bits |= bit;
  return true;
}

}  // namespace tavro::net
