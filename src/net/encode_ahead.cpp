#include "net/encode_ahead.h"

#include <utility>

namespace tavro::net {

void EncodeAhead::begin(bool resend_due) {
  encode_ = resend_due;
  current_.clear();
  compared_ = 0;
}

bool EncodeAhead::rows_hashed(std::size_t rows, std::uint64_t hash) {
  current_.push_back({rows, hash});
  // Nothing to compare with (the last picture came whole, from the agent): wait for the whole
  // picture's hash rather than guess.
  if (encode_ || last_.empty()) return encode_;
  while (compared_ < last_.size() && last_[compared_].rows < rows) ++compared_;
  // A boundary the last picture did not have (another size) counts as a change.
  bool same = compared_ < last_.size() && last_[compared_].rows == rows && last_[compared_].hash == hash;
  encode_ = !same;
  return encode_;
}

void EncodeAhead::captured() {
  std::swap(last_, current_);
  current_.clear();
}

}  // namespace tavro::net
