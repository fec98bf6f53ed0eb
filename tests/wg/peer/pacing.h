#pragma once
// Sends COUNT datagrams of BYTES bytes at RATE a second, each carrying its sequence number in
// its first four bytes; sleeps to absolute deadlines, so pacing costs no busy waiting.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "crypto/bytes.h"
#include "peer_output.h"

namespace tavro::wg::peer {

inline json pace(double rate, std::uint64_t count, std::size_t bytes, const std::function<bool(crypto::ByteView)>& send) {
  crypto::Bytes datagram(std::max<std::size_t>(bytes, 4), 0x5A);
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  const auto interval_ns = static_cast<long>(1e9 / rate);
  auto begin = Clock::now();
  std::uint64_t failed = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    for (int b = 0; b < 4; ++b) datagram[b] = static_cast<std::uint8_t>(i >> (8 * b));
    if (!send(datagram)) ++failed;
    next.tv_nsec += interval_ns;
    while (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  return json{{"event", "paced"}, {"sent", count - failed}, {"failed", failed}, {"seconds", seconds}};
}

}  // namespace tavro::wg::peer
