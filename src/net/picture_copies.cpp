#include "net/picture_copies.h"

#include <algorithm>
#include <numeric>

#include "net/constants.h"

namespace tavro::net {

void PictureCopies::begin(std::size_t chunk_count) {
  order_.resize(chunk_count);
  std::iota(order_.begin(), order_.end(), std::uint16_t{0});  // the order of the send itself
  cycle_ = kCycleSharesPerCopy;
  active_ = true;
}

void PictureCopies::end() { active_ = false; }

std::span<const std::uint16_t> PictureCopies::next_share() {
  if (!active_) return {};
  if (cycle_ == kCycleSharesPerCopy) {
    new_order();
    cycle_ = 0;
  }
  std::size_t count = order_.size();
  std::size_t first = count * cycle_ / kCycleSharesPerCopy;
  ++cycle_;
  std::size_t last = count * cycle_ / kCycleSharesPerCopy;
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
