#include "ui/decide/app_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::ui {
namespace {

using S = net::SessionStatus;

TEST(LayoutFor, EachStatusItsLayoutAndCadence) {
  struct Case {
    S status;
    Layout layout;
    std::optional<std::chrono::milliseconds> repaint;
  };
  const std::vector<Case> cases = {
      {{S::Idle{}}, Layout::Home, std::nullopt},
      {{S::Idle{"Connection lost"}}, Layout::Home, std::nullopt},
      {{S::Searching{}}, Layout::Home, std::nullopt},
      {{S::Handshaking{}}, Layout::Home, std::nullopt},
      {{S::Failed{"Wrong password"}}, Layout::Home, std::nullopt},
      {{S::Controlling{}}, Layout::Controlling, std::chrono::milliseconds(500)},
      {{S::Controlled{}}, Layout::Controlled, std::chrono::milliseconds(500)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layout_for(c.status), c.layout) << c.status.state.index();
    EXPECT_EQ(layout_repaint_interval(c.layout), c.repaint) << c.status.state.index();
  }
}

TEST(StatusChange, WhatAChangeDoesToTheWindow) {
  struct Case {
    S last, now;
    StatusChange expected;
  };
  const StatusChange none{};
  const StatusChange plain{true, false, false};
  const StatusChange enter{true, true, false};
  const StatusChange leave{true, false, true};
  const std::vector<Case> cases = {
      {{S::Idle{}}, {S::Idle{}}, none},
      {{S::Idle{"Disconnected"}}, {S::Idle{"Disconnected"}}, none},
      {{S::Idle{}}, {S::Idle{"Disconnected"}}, plain},
      {{S::Idle{"Disconnected"}}, {S::Idle{"Connection lost"}}, plain},
      {{S::Idle{"Disconnected"}}, {S::Idle{}}, plain},
      {{S::Failed{"a"}}, {S::Failed{"a"}}, none},
      {{S::Failed{"a"}}, {S::Failed{"b"}}, plain},
      {{S::Searching{}}, {S::Failed{"Wrong password"}}, plain},
      {{S::Idle{}}, {S::Searching{}}, plain},
      {{S::Handshaking{}}, {S::Controlling{}}, enter},
      {{S::Idle{}}, {S::Controlling{}}, enter},
      {{S::Idle{}}, {S::Controlled{}}, plain},
      {{S::Controlled{}}, {S::Idle{"Disconnected"}}, plain},
      {{S::Controlling{}}, {S::Controlling{}}, none},
      {{S::Controlling{}}, {S::Idle{"The partner ended the session"}}, leave},
      {{S::Controlling{}}, {S::Failed{"x"}}, leave},
      {{S::Controlling{}}, {S::Controlled{}}, leave},
      {{S::Controlled{}}, {S::Controlling{}}, enter},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status_change(c.last, c.now), c.expected) << c.last.state.index() << " -> " << c.now.state.index();
  }
}

TEST(SessionTexts, PartnerTitleAndRelaySuffix) {
  EXPECT_EQ(partner_id_text(123456789), "123 456 789");
  EXPECT_EQ(partner_id_text(12345678), "012 345 678");
  EXPECT_EQ(partner_id_text(std::nullopt), "");
  EXPECT_EQ(session_bar_title("123 456 789"), "123 456 789 is connected to this computer");
  EXPECT_EQ(session_bar_title(""), " is connected to this computer");

  using net::ipv4_of;
  struct Case {
    std::optional<net::SocketAddress> address;
    std::string suffix;
  };
  net::SocketAddress v6{};
  v6.ip.is_v6 = true;
  v6.ip.bytes[0] = 10;
  v6.ip.bytes[1] = 10;
  const std::vector<Case> cases = {
      {net::SocketAddress::v4(ipv4_of(10, 10, 3, 7), 51820), " · via internet relay"},
      {net::SocketAddress::v4(ipv4_of(10, 10, 0, 0), 1), " · via internet relay"},
      {net::SocketAddress::v4(ipv4_of(10, 10, 255, 255), 1), " · via internet relay"},
      {net::SocketAddress::v4(ipv4_of(10, 11, 0, 1), 51820), ""},
      {net::SocketAddress::v4(ipv4_of(192, 168, 1, 20), 51820), ""},
      {v6, ""},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(relay_suffix(c.address), c.suffix);
}

TEST(ChatPanelWidth, NeverUnder220AndLeavesThePicture220) {
  struct Case {
    float wanted, area, width;
  };
  const std::vector<Case> cases = {
      {280, 1200, 280},   // the default
      {100, 1200, 220},   // dragged narrower than the least
      {900, 1200, 900},   // wider: no upper bound of its own
      {1100, 1200, 980},  // the picture keeps 220
      {280, 400, 220},    // a window too narrow for both: the panel keeps its least
  };
  for (const Case& c : cases) EXPECT_EQ(chat_panel_width(c.wanted, c.area), c.width) << c.wanted << " in " << c.area;
}

TEST(ChatHeadingDrop, BelowTheRemoteBarWhereItFloatsOverThePanel) {
  // The bar of a 720-point window over the panel's left part, its bottom at 31.
  const ScreenRect bar{ImVec2(88, 0), ImVec2(632, 31)};
  struct Case {
    const char* what;
    std::optional<ScreenRect> bar;
    float panel_left, panel_right, content_top, drop;
  };
  const std::vector<Case> cases = {
      {"over the panel", bar, 440, 720, 11, 24},
      {"the panel beyond the bar", bar, 920, 1200, 11, 0},
      {"the panel just touching the bar's edge", bar, 632, 912, 11, 0},
      {"the bar collapsed above the heading", ScreenRect{ImVec2(300, 0), ImVec2(460, 8)}, 440, 720, 11, 1},
      {"no bar (controlled)", std::nullopt, 440, 720, 11, 0},
      {"content below the bar already", bar, 440, 720, 40, 0},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(chat_heading_drop(c.bar, c.panel_left, c.panel_right, c.content_top), c.drop) << c.what;
  }
}

}  // namespace
}  // namespace tavro::ui
