#include "crypto/replay_window.h"

namespace tavro::crypto {

bool accept_counter(ReplayWindow& window, std::uint64_t counter) {
  if (!window.seen_any) {
    window.seen_any = true;
    window.highest = counter;
    window.bitmap = 1;
    return true;
  }
  if (counter > window.highest) {
    std::uint64_t ahead = counter - window.highest;
    window.bitmap = ahead < kReplayWindowCounters ? (window.bitmap << ahead) | 1 : 1;
    window.highest = counter;
    return true;
  }
  std::uint64_t behind = window.highest - counter;
  if (behind >= kReplayWindowCounters) return false;
  std::uint64_t bit = std::uint64_t{1} << behind;
  if (window.bitmap & bit) return false;
  window.bitmap |= bit;
  return true;
}

}  // namespace tavro::crypto
