#pragma once
// The sending side's memory between cycles: which frame number is next, and whether a
// captured picture goes out (changed, or unchanged for more than a second).
#include <chrono>
#include <cstdint>

#include "net/constants.h"

namespace tavro::net {

class ScreenSendRule {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ScreenSendRule(Clock::time_point started) : last_send_(started - kSenderStartLastSendAge) {}

  bool picture_due(std::uint64_t hash, Clock::time_point now) const { return hash != last_hash_ || resend_due(now); }
  // Any picture goes out, changed or not.
  bool resend_due(Clock::time_point now) const { return now - last_send_ > kUnchangedPictureResendAfter; }
  // Noted before encoding, so a picture that fails to encode still waits its second.
  void sending(Clock::time_point now) { last_send_ = now; }
  void encode_failed(std::uint64_t hash) { last_hash_ = hash; }
  void sent(std::uint64_t hash) {
    last_hash_ = hash;
    ++frame_;
  }
  std::uint32_t frame() const { return frame_; }

 private:
  std::uint32_t frame_ = 1;
  std::uint64_t last_hash_ = 0;
  Clock::time_point last_send_;
};

}  // namespace tavro::net
