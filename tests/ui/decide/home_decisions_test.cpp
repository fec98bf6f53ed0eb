#include "ui/decide/home_decisions.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::ui {
namespace {

TEST(DisplayedId, TheRelayPartnerIdOnceGivenElseTheOwnId) {
  relay::RelayStatus relay;
  EXPECT_EQ(displayed_id(relay, 987654321), 987654321u);
  relay.partner_id = 12345678;
  EXPECT_EQ(displayed_id(relay, 987654321), 12345678u);
  EXPECT_EQ(identity::format_id(displayed_id(relay, 987654321)), "012 345 678");
  relay.partner_id = 0;
  EXPECT_EQ(identity::format_id(displayed_id(relay, 987654321)), "000 000 000");
}

TEST(DecideConnect, ChecksTheIdFirstThenThePasswordAndSendsAsTyped) {
  const std::string refused_id = "A partner ID has 9 digits";
  const std::string refused_password = "Type your partner's password";
  struct Case {
    bool connecting;
    bool asked;
    std::string id;
    std::string password;
    ConnectDecision expected;
  };
  const std::vector<Case> cases = {
      {false, true, "123 456 789", "k7mp2q", ConnectSend{123456789, "k7mp2q"}},
      {false, true, "123-456-789", "k7mp2q", ConnectSend{123456789, "k7mp2q"}},
      {false, true, "  123 456 789  ", "k7mp2q", ConnectSend{123456789, "k7mp2q"}},
      {false, true, "123456789", "k7mp2q", ConnectSend{123456789, "k7mp2q"}},
      {false, true, "012 345 678", "x", ConnectSend{12345678, "x"}},
      {false, true, "123456789", "  k7mp2q ", ConnectSend{123456789, "  k7mp2q "}},
      {false, true, "12345678", "k7mp2q", ConnectRefused{refused_id}},
      {false, true, "1234567890", "k7mp2q", ConnectRefused{refused_id}},
      {false, true, "12345678a", "k7mp2q", ConnectRefused{refused_id}},
      {false, true, "123\t456 789", "k7mp2q", ConnectRefused{refused_id}},
      {false, true, "", "", ConnectRefused{refused_id}},
      {false, true, "12345678", "", ConnectRefused{refused_id}},
      {false, true, "123456789", "", ConnectRefused{refused_password}},
      {false, true, "123456789", "   ", ConnectRefused{refused_password}},
      {false, true, "123456789", "\t\u00A0\u2003", ConnectRefused{refused_password}},
      {true, true, "123456789", "k7mp2q", ConnectNothing{}},
      {true, true, "1", "", ConnectNothing{}},
      {false, false, "123456789", "k7mp2q", ConnectNothing{}},
      {false, false, "1", "", ConnectNothing{}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decide_connect(c.connecting, c.asked, c.id, c.password), c.expected)
        << c.id << " / " << c.password << " connecting " << c.connecting << " asked " << c.asked;
  }
}

TEST(ConnectCommand, CarriesNoAddress) {
  net::NetCommand command = connect_command({123456789, " pw "});
  auto* connect = std::get_if<net::NetCommand::Connect>(&command.command);
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(connect->partner_id, 123456789u);
  EXPECT_EQ(connect->password, " pw ");
  EXPECT_FALSE(connect->address.has_value());
}

}  // namespace
}  // namespace tavro::ui
