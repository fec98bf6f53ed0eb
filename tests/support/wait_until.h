#pragma once
// Waiting for what another thread or process makes true, instead of sleeping a fixed time.
#include <chrono>
#include <functional>
#include <thread>

namespace tavro::testing {

// Polls the condition until it holds; false once the bound has passed. The bound only keeps a
// fault from hanging the suite: no load makes a wait that long.
inline bool wait_until(const std::function<bool()>& condition, std::chrono::seconds bound = std::chrono::seconds(60)) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace tavro::testing
