#include "net/rate_limit.h"

#include <gtest/gtest.h>

#include "net/constants.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;

const Instant kClockStart = Instant() + 1000h;
const IpAddress kOne = IpAddress::v4(ipv4_of(10, 0, 0, 1));
const IpAddress kTwo = IpAddress::v4(ipv4_of(10, 0, 0, 2));

TEST(RateWindow, AtMostThePerSpanCountInAnySecond) {
  RateWindow window(3);
  // (time since start, let through); a refused event counts nowhere.
  const std::vector<std::pair<std::chrono::milliseconds, bool>> table = {
      {0ms, true},     {100ms, true},  {200ms, true},  {300ms, false},  {999ms, false},
      {1000ms, true},  // the event at 0 is a second old
      {1050ms, false}, {1100ms, true}, {1200ms, true}, {1201ms, false}, {5000ms, true},
  };
  for (const auto& [at, expected] : table) {
    bool room = window.has_room(kClockStart + at);
    EXPECT_EQ(room, expected) << at.count();
    if (room) window.note(kClockStart + at);
  }
  EXPECT_FALSE(window.idle(kClockStart + 5999ms));
  EXPECT_TRUE(window.idle(kClockStart + 6000ms));
}

TEST(AddressRateLimit, PerAddressAndInAll) {
  AddressRateLimit limit(2, 3);
  // (address, time since start, let through)
  const std::vector<std::tuple<IpAddress, std::chrono::milliseconds, bool>> table = {
      {kOne, 0ms, true},     {kOne, 1ms, true},    {kOne, 2ms, false},  // two for one address
      {kTwo, 3ms, true},                                                // the third in all
      {kTwo, 4ms, false},                                               // in all is full
      {kOne, 1000ms, true},                                             // the event at 0 is old
      {kTwo, 1000ms, false}, {kTwo, 1001ms, true}, {kTwo, 1002ms, false}, {kTwo, 1003ms, true}, {kTwo, 1004ms, false},
  };
  for (const auto& [address, at, expected] : table) {
    EXPECT_EQ(limit.allow(address, kClockStart + at), expected) << to_string(address) << " " << at.count();
  }
}

TEST(AddressRateLimit, TracksAtMostTheTableLimitAndForgetsIdleAddresses) {
  AddressRateLimit limit(1);
  auto host = [](std::uint32_t n) { return IpAddress::v4(ipv4_of(10, 0, 0, 0) + n); };
  for (std::uint32_t n = 0; n < 5000; ++n) limit.allow(host(n), kClockStart + std::chrono::microseconds(n));
  EXPECT_EQ(limit.tracked_addresses(), kRateTableLimit);
  // Within the second every tracked address is busy: a new one is refused, not tracked.
  EXPECT_FALSE(limit.allow(host(9999), kClockStart + 500ms));
  EXPECT_TRUE(limit.allow(host(0), kClockStart + 1000ms));  // a tracked one's second has passed
  // Once the others are idle, a new address makes them go.
  EXPECT_TRUE(limit.allow(host(9999), kClockStart + 1999ms));
  EXPECT_EQ(limit.tracked_addresses(), 2u);
}

}  // namespace
}  // namespace tavro::net
