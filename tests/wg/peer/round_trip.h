#pragma once
// Round trips of a 1-byte datagram: each waits for its answer up to a second; the median.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "peer_output.h"

namespace tavro::wg::peer {

inline json measure_round_trips(int count, const std::function<bool()>& send_one,
                                const std::function<bool(std::chrono::milliseconds)>& await_answer) {
  std::vector<double> micros;
  int lost = 0;
  for (int i = 0; i < count; ++i) {
    auto begin = Clock::now();
    if (!send_one() || !await_answer(std::chrono::milliseconds(1000))) {
      ++lost;
      continue;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
  }
  json result{{"event", "rtt"}, {"answered", micros.size()}, {"lost", lost}};
  if (!micros.empty()) {
    std::sort(micros.begin(), micros.end());
    result["median_us"] = micros[micros.size() / 2];
  }
  return result;
}

}  // namespace tavro::wg::peer
