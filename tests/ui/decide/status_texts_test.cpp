#include "ui/decide/status_texts.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::ui {
namespace {

using S = net::SessionStatus;

TEST(StatusLine, TextAndColourForEachHomeStatus) {
  struct Case {
    S status;
    std::optional<ColouredText> expected;
  };
  const std::vector<Case> cases = {
      {{S::Idle{}}, ColouredText{"Ready to connect", 0x22A04B}},
      {{S::Idle{"Disconnected"}}, ColouredText{"Ready to connect · Disconnected", 0x22A04B}},
      {{S::Idle{""}}, ColouredText{"Ready to connect · ", 0x22A04B}},
      {{S::Searching{}}, ColouredText{"Looking for your partner…", 0xE88A10}},
      {{S::Handshaking{}}, ColouredText{"Partner found · opening the encrypted tunnel…", 0xE88A10}},
      {{S::Failed{"Wrong password"}}, ColouredText{"Wrong password", 0xD63B3B}},
      {{S::Failed{"A partner ID has 9 digits"}}, ColouredText{"A partner ID has 9 digits", 0xD63B3B}},
      {{S::Controlling{}}, std::nullopt},
      {{S::Controlled{}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(status_line(c.status), c.expected) << c.status.state.index();
}

TEST(RelayStatusDot, TextAndColourForEachRelayState) {
  using R = relay::RelayState;
  struct Case {
    R state;
    std::optional<std::uint32_t> address;
    ColouredText expected;
  };
  const std::vector<Case> cases = {
      {{R::NotJoined{}}, std::nullopt, {"○ Relay off", 0x6B7888}},
      {{R::Joining{}}, std::nullopt, {"● Joining the relay…", 0xE88A10}},
      {{R::Connecting{}}, 0x0A0A0002, {"● Relay connecting…", 0xE88A10}},
      {{R::Online{}}, 0x0A0A0002, {"● Online", 0x22A04B}},
      {{R::Online{}}, std::nullopt, {"○ Relay off", 0x6B7888}},
      {{R::Retrying{"The relay service did not answer."}}, std::nullopt, {"● Relay retrying…", 0xE88A10}},
      {{R::Failed{"Another TAVRO window holds the relay."}}, std::nullopt, {"● Relay problem", 0xD63B3B}},
  };
  for (const Case& c : cases) {
    relay::RelayStatus status;
    status.state = c.state;
    status.address = c.address;
    EXPECT_EQ(relay_status_dot(status), c.expected) << c.state.state.index();
  }
}

TEST(RelayStatus, StartsNotJoinedWithNothingElse) {
  relay::RelayStatus fresh = relay::relay_status_snapshot(relay::make_relay_status());
  EXPECT_TRUE(fresh.state.is<relay::RelayState::NotJoined>());
  EXPECT_FALSE(fresh.endpoint || fresh.public_key || fresh.notice || fresh.partner_id || fresh.tunnel_stats ||
               fresh.address);
  EXPECT_FALSE(fresh.imported);
  EXPECT_FALSE(relay::tunnel_stats_snapshot(fresh).has_value());
  EXPECT_EQ(relay::RelayState{relay::RelayState::Failed{"a"}}, relay::RelayState{relay::RelayState::Failed{"a"}});
  EXPECT_NE(relay::RelayState{relay::RelayState::Failed{"a"}}, relay::RelayState{relay::RelayState::Failed{"b"}});
  EXPECT_NE(relay::RelayState{relay::RelayState::Retrying{"a"}}, relay::RelayState{relay::RelayState::Failed{"a"}});
}

}  // namespace
}  // namespace tavro::ui
