#pragma once
// How the responder tells that it is under load, and how often one address may then make it do
// key work: more than 20 initiations with a valid mac1 in a second is load; under load, those
// with a valid mac2 are allowed 20 a second per IPv4 address, in bursts of at most 5.
#include <chrono>
#include <cstdint>
#include <unordered_map>

#include "wg/session_slots.h"

namespace tavro::wg {

class InitiationLoad {
 public:
  // Counts one initiation; true while this second or the one before held more than 20.
  bool count(Instant now);

 private:
  Instant second_started_{};
  bool started_ = false;
  std::uint32_t this_second_ = 0;
  std::uint32_t second_before_ = 0;
};

class AddressRateLimiter {
 public:
  // Takes one handshake's worth from the address's bucket; false when it is empty, or when the
  // table is full of addresses that were heard from within the last second.
  bool allow(std::uint32_t address, Instant now);
  std::size_t tracked() const { return buckets_.size(); }

 private:
  struct Bucket {
    std::chrono::nanoseconds tokens;
    Instant refilled;
  };
  void forget_idle(Instant now);

  std::unordered_map<std::uint32_t, Bucket> buckets_;
};

}  // namespace tavro::wg
