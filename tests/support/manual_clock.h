#pragma once
// A clock that moves only when the test moves it.
#include <chrono>

#include "base/clock.h"

namespace tavro::testing {

class ManualClock {
 public:
  Instant now() const { return now_; }
  void advance(std::chrono::steady_clock::duration step) { now_ += step; }

 private:
  Instant now_ = Instant() + std::chrono::hours(1000);
};

}  // namespace tavro::testing
