#pragma once
// One JSON object a line on standard output, with the milliseconds since the start.
#include <sys/resource.h>

#include <chrono>
#include <iostream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "crypto/bytes.h"

namespace tavro::wg::peer {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

inline const Clock::time_point started = Clock::now();

inline void emit(json event) {
  static std::mutex mutex;
  event["ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
  std::lock_guard lock(mutex);
  std::cout << event.dump() << std::endl;
}

// Printable ASCII as text, anything else as hex, so a test can match either.
inline json describe_payload(crypto::ByteView payload) {
  bool printable = true;
  for (std::uint8_t b : payload) printable = printable && b >= 0x20 && b < 0x7F;
  if (printable) return json{{"text", std::string(payload.begin(), payload.end())}};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t b : payload) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return json{{"hex", hex}};
}

// User and system CPU time of this whole process so far.
inline double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

[[noreturn]] inline void usage(const std::string& problem) {
  std::cerr
      << "tavro-wg-peer: " << problem << "\n"
      << "usage: tavro-wg-peer tunnel CONFIG [--candidate HOST:PORT]...\n"
      << "       tavro-wg-peer rewrite CONFIG\n"
      << "       tavro-wg-peer udp-listen PORT\n"
      << "       tavro-wg-peer udp-send [--from PORT] HOST:PORT TEXT\n"
      << "       tavro-wg-peer udp-pace HOST:PORT RATE COUNT BYTES\n"
      << "       tavro-wg-peer udp-echo PORT\n"
      << "       tavro-wg-peer udp-rtt HOST:PORT COUNT\n"
      << "       tavro-wg-peer fault-relay PORT HUB_HOST:PORT PC_PUBLIC_KEY [--drop-every N] [--replay]\n"
      << "                                 [--reorder] [--forge]\n"
      << "       tavro-wg-peer capture ADDRESS:PORT FILE\n"
      << "       tavro-wg-peer flood HOST:PORT RATE SECONDS (--replay FILE | --junk PUBLIC_KEY) [--from ADDRESS]\n"
      << "                           [--burst N]\n";
  std::exit(2);
}

}  // namespace tavro::wg::peer
