#pragma once
// Sends COUNT datagrams of BYTES bytes at RATE a second, each carrying its sequence number in
// its first four bytes. Each millisecond's datagrams go out together, then it sleeps to the
// next millisecond's absolute deadline, so pacing costs little CPU of its own at any rate.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "crypto/bytes.h"
#include "peer_output.h"

namespace tavro::wg::peer {

inline json pace(double rate, std::uint64_t count, std::size_t bytes,
                 const std::function<bool(crypto::ByteView)>& send) {
  constexpr long kSlotNs = 1'000'000;
  crypto::Bytes datagram(std::max<std::size_t>(bytes, 4), 0x5A);
  timespec slot_end{};
  clock_gettime(CLOCK_MONOTONIC, &slot_end);
  auto begin = Clock::now();
  std::uint64_t failed = 0;
  std::uint64_t sent = 0;
  for (std::uint64_t slot = 1; sent < count; ++slot) {
    auto due = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(rate * double(slot) / 1000.0));
    for (; sent < due; ++sent) {
      for (int b = 0; b < 4; ++b) datagram[b] = static_cast<std::uint8_t>(sent >> (8 * b));
      if (!send(datagram)) ++failed;
    }
    slot_end.tv_nsec += kSlotNs;
    if (slot_end.tv_nsec >= 1'000'000'000) {
      slot_end.tv_nsec -= 1'000'000'000;
      ++slot_end.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &slot_end, nullptr);
  }
  double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  return json{{"event", "paced"},
              {"sent", count - failed},
              {"failed", failed},
              {"seconds", seconds},
              {"process_cpu_s", process_cpu_seconds()}};
}

}  // namespace tavro::wg::peer
