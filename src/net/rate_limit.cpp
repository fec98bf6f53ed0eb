#include "net/rate_limit.h"

#include <algorithm>

#include "net/constants.h"

namespace tavro::net {

bool RateWindow::has_room(Instant now) const {
  return recent_.size() < per_span_ || (per_span_ > 0 && now - recent_[oldest_] >= kRateSpan);
}

void RateWindow::note(Instant now) {
  if (recent_.size() < per_span_) {
    recent_.push_back(now);
    return;
  }
  recent_[oldest_] = now;
  oldest_ = (oldest_ + 1) % per_span_;
}

bool RateWindow::idle(Instant now) const {
  return std::ranges::all_of(recent_, [now](Instant at) { return now - at >= kRateSpan; });
}

AddressRateLimit::AddressRateLimit(std::size_t per_address, std::optional<std::size_t> in_all)
    : per_address_(per_address) {
  if (in_all) in_all_.emplace(*in_all);
}

bool AddressRateLimit::allow(const IpAddress& address, Instant now) {
  auto found = by_address_.find(address);
  if (found != by_address_.end() && !found->second.has_room(now)) return false;
  if (in_all_ && !in_all_->has_room(now)) return false;
  if (found == by_address_.end()) {
    if (by_address_.size() >= kRateTableLimit) {
      std::erase_if(by_address_, [now](const auto& item) { return item.second.idle(now); });
      if (by_address_.size() >= kRateTableLimit) return false;
    }
    found = by_address_.emplace(address, RateWindow(per_address_)).first;
  }
  found->second.note(now);
  if (in_all_) in_all_->note(now);
  return true;
}

}  // namespace tavro::net
