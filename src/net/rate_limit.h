#pragma once
// Bounded work for senders nobody has authenticated: how many events one-second spans allow,
// per IP address and in all, on an injected clock.
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "net/address.h"
#include "net/session_shared.h"

namespace tavro::net {

// At most `per_span` events in any span of kRateSpan: the last ones let through are kept.
class RateWindow {
 public:
  explicit RateWindow(std::size_t per_span) : per_span_(per_span) {}

  bool has_room(Instant now) const;
  // Counts one event; only after has_room said yes.
  void note(Instant now);
  // No event in the span before now.
  bool idle(Instant now) const;

 private:
  std::size_t per_span_;
  std::vector<Instant> recent_;  // a ring of the last events let through
  std::size_t oldest_ = 0;
};

// One window per IP address (the port plays no part), and optionally one for all addresses
// together. A refused event counts nowhere. At most kRateTableLimit addresses are tracked:
// when a new one finds the table full, the idle ones are forgotten, and when none is idle the
// new address is refused.
class AddressRateLimit {
 public:
  AddressRateLimit(std::size_t per_address, std::optional<std::size_t> in_all = std::nullopt);

  // Whether one more event from (or to) the address fits; counts it when it does.
  bool allow(const IpAddress& address, Instant now);
  std::size_t tracked_addresses() const { return by_address_.size(); }

 private:
  std::size_t per_address_;
  std::optional<RateWindow> in_all_;
  std::map<IpAddress, RateWindow> by_address_;
};

}  // namespace tavro::net
