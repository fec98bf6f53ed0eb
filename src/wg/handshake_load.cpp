#include "wg/handshake_load.h"

#include <algorithm>

#include "wg/constants.h"

namespace tavro::wg {
namespace {

using std::chrono::nanoseconds;

constexpr std::chrono::seconds kLoadWindow{1};
constexpr nanoseconds kHandshakeCost = nanoseconds(std::chrono::seconds(1)) / kHandshakesPerSecondPerAddress;
constexpr nanoseconds kFullBucket = kHandshakeCost * kHandshakeBurstPerAddress;
// A bucket this long untouched is full again, the same as none.
constexpr std::chrono::seconds kIdleAfter{1};

}  // namespace

bool InitiationLoad::count(Instant now) {
  if (!started_ || now - second_started_ >= 2 * kLoadWindow) {
    started_ = true;
    second_started_ = now;
    this_second_ = 0;
    second_before_ = 0;
  } else if (now - second_started_ >= kLoadWindow) {
    second_started_ += kLoadWindow;
    second_before_ = this_second_;
    this_second_ = 0;
  }
  ++this_second_;
  return this_second_ > kUnderLoadInitiationsPerSecond || second_before_ > kUnderLoadInitiationsPerSecond;
}

void AddressRateLimiter::forget_idle(Instant now) {
  std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.refilled >= kIdleAfter; });
}

bool AddressRateLimiter::allow(std::uint32_t address, Instant now) {
  auto found = buckets_.find(address);
  if (found == buckets_.end()) {
    if (buckets_.size() >= kRateLimitedAddresses) forget_idle(now);
    if (buckets_.size() >= kRateLimitedAddresses) return false;
    buckets_.emplace(address, Bucket{kFullBucket - kHandshakeCost, now});
    return true;
  }
  Bucket& bucket = found->second;
  bucket.tokens = std::min(kFullBucket, bucket.tokens + std::chrono::duration_cast<nanoseconds>(now - bucket.refilled));
  bucket.refilled = now;
  if (bucket.tokens < kHandshakeCost) return false;
  bucket.tokens -= kHandshakeCost;
  return true;
}

}  // namespace tavro::wg
