#pragma once
// The sending side's memory between cycles: which frame number is next, and whether a
// captured picture goes out as a new frame. Only a changed picture does; the picture that went
// out is repeated under its own number while it stays (PictureCopies), so an unchanged picture
// goes out anew only when none went out to repeat: the first one, or one that did not encode,
// tried again once a second has passed.
#include <chrono>
#include <cstdint>

#include "net/constants.h"

namespace tavro::net {

class ScreenSendRule {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ScreenSendRule(Clock::time_point started) : last_send_(started - kSenderStartLastSendAge) {}

  bool picture_due(std::uint64_t hash, Clock::time_point now) const {
    return hash != last_hash_ || due_whatever_shown(now);
  }
  // The cycle's picture goes out whatever it shows.
  bool due_whatever_shown(Clock::time_point now) const {
    return !repeating_ && now - last_send_ > kUnchangedPictureResendAfter;
  }
  // The picture of this hash is the one that went out last (frame() - 1), still on the screen.
  bool repeats(std::uint64_t hash) const { return repeating_ && hash == last_hash_; }

  // Noted before encoding, so a picture that fails to encode still waits its second.
  void sending(Clock::time_point now) { last_send_ = now; }
  void encode_failed(std::uint64_t hash) {
    last_hash_ = hash;
    repeating_ = false;
  }
  void sent(std::uint64_t hash) {
    last_hash_ = hash;
    repeating_ = true;
    ++frame_;
  }
  std::uint32_t frame() const { return frame_; }

 private:
  std::uint32_t frame_ = 1;
  std::uint64_t last_hash_ = 0;
  bool repeating_ = false;
  Clock::time_point last_send_;
};

}  // namespace tavro::net
