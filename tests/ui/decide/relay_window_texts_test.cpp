#include <gtest/gtest.h>

#include "ui/decide/palette.h"
#include "ui/decide/relay_window_texts.h"

namespace tavro::ui {
namespace {

using namespace std::chrono_literals;
using R = relay::RelayState;

const auto kNow = std::chrono::steady_clock::time_point() + 1000h;

TEST(RelayWindowTexts, StatusLineByState) {
  struct Row {
    R state;
    ColouredText line;
  };
  const std::vector<Row> rows = {
      {{R::NotJoined{}}, {"Off: this PC isn't on the relay", palette::kCaption}},
      {{R::Joining{}}, {"Joining the relay…", palette::kOrange}},
      {{R::Connecting{}}, {"Waiting for the relay hub to answer…", palette::kOrange}},
      {{R::Online{}}, {"Connected to the relay", palette::kGreen}},
      {{R::Retrying{"Can't reach it. Trying again in 4 s."}},
       {"Can't reach it. Trying again in 4 s.", palette::kOrange}},
      {{R::Failed{"The relay is full."}}, {"The relay is full.", palette::kRed}},
  };
  for (const Row& row : rows) EXPECT_EQ(relay_state_line(row.state), row.line);
}

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST(RelayWindowTexts, GridRows) {
  EXPECT_EQ(relay_grid_rows(std::nullopt, false, std::nullopt, kNow), (Rows{{"Partner ID", "not joined yet"}}));
  EXPECT_EQ(relay_grid_rows(std::nullopt, true, std::nullopt, kNow), (Rows{{"Partner ID", "imported settings"}}));
  wg::WireGuardStatus never;
  never.tries = 3;
  EXPECT_EQ(relay_grid_rows(12345678, false, never, kNow), (Rows{{"Partner ID", "012 345 678"},
                                                                 {"Last handshake", "none yet (3 tries)"},
                                                                 {"Ping to hub", "–"},
                                                                 {"Traffic", "↓ 0 B  ↑ 0 B"}}));
  wg::WireGuardStatus up;
  up.last_handshake = kNow - 7500ms;
  up.ping_ms = 12;
  up.last_pong = kNow - 39s - 999ms;
  up.rx_bytes = 512;
  EXPECT_EQ(relay_grid_rows(12345678, false, up, kNow)[1].second, "7 s ago");
  EXPECT_EQ(relay_grid_rows(12345678, false, up, kNow)[2].second, "12 ms");
  EXPECT_EQ(relay_grid_rows(12345678, false, up, kNow)[3].second, "↓ 512 B  ↑ 0 B");
  up.last_pong = kNow - 40s;
  EXPECT_EQ(relay_grid_rows(12345678, false, up, kNow)[2].second, "–");
  up.last_handshake = kNow + 5s;
  EXPECT_EQ(relay_grid_rows(12345678, false, up, kNow)[1].second, "0 s ago");
}

TEST(RelayWindowTexts, FirstButtonAndImport) {
  relay::RelayStatus status;
  EXPECT_EQ(relay_first_button(status), "Join the relay");
  status.imported = true;
  status.state = {R::Connecting{}};
  EXPECT_EQ(relay_first_button(status), "Reconnect");
  status = {};
  status.partner_id = 5;
  EXPECT_EQ(relay_first_button(status), "Reconnect");
  for (R state : {R{R::Joining{}}, R{R::Online{}}, R{R::Retrying{"x"}}, R{R::Failed{"x"}}}) {
    relay::RelayStatus other;
    other.state = state;
    EXPECT_EQ(relay_first_button(other), "Reconnect");
  }
  EXPECT_FALSE(import_enabled(""));
  EXPECT_FALSE(import_enabled(" \n\t\r\n "));
  EXPECT_TRUE(import_enabled("\n[Interface]\n"));
}

}  // namespace
}  // namespace tavro::ui
