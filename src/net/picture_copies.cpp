#include "net/picture_copies.h"

#include <algorithm>
#include <numeric>

#include "net/constants.h"

namespace tavro::net {

void PictureCopies::begin(std::size_t chunk_count) {
  order_.resize(chunk_count);
  std::iota(order_.begin(), order_.end(), std::uint16_t{0});  // the order of the send itself
  resting_ = kStillCyclesBeforeCopies;
  first_copy_ = true;
  shares_ = cycle_ = 0;
  active_ = true;
}

void PictureCopies::end() { active_ = false; }

std::span<const std::uint16_t> PictureCopies::next_share() {
  if (!active_) return {};
  if (resting_ > 0) {
    --resting_;
    return {};
  }
  if (cycle_ == shares_) {
    new_order();
    shares_ = first_copy_ ? kCycleSharesPerCopy - kStillCyclesBeforeCopies : kCycleSharesPerCopy;
    first_copy_ = false;
    cycle_ = 0;
  }
  std::size_t count = order_.size();
  std::size_t first = count * cycle_ / shares_;
  ++cycle_;
  std::size_t last = count * cycle_ / shares_;
  return std::span<const std::uint16_t>(order_).subspan(first, last - first);
}

// A shuffle that happens to give the order before is turned by one place, which always
// differs for two chunks or more.
void PictureCopies::new_order() {
  std::vector<std::uint16_t> before = order_;
  std::shuffle(order_.begin(), order_.end(), shuffle_);
  if (order_ == before) std::rotate(order_.begin(), order_.begin() + (order_.empty() ? 0 : 1), order_.end());
}

}  // namespace tavro::net
