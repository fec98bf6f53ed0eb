#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/constants.h"
#include "net/session_shared.h"

namespace tavro::net {
namespace {

TEST(SessionShared, ScreenshotModeHasNoSenderAndPort51820) {
  auto [sender, shared] = new_screenshot_session_shared("pw2345");
  EXPECT_FALSE(sender);
  SessionState state = shared->snapshot();
  EXPECT_EQ(state.local_port, 51820);
  EXPECT_EQ(state.password, "pw2345");
  EXPECT_EQ(state.status, SessionStatus{SessionStatus::Idle{}});
  EXPECT_TRUE(state.allow_input);
  send_net_command(sender, {NetCommand::Disconnect{}});  // goes nowhere, without a word
}

TEST(SessionShared, CommandsToAnEndedThreadAreDropped) {
  auto [sender, receiver] = make_channel<NetCommand>();
  std::optional<NetCommandSender> held(std::move(sender));
  { auto gone = std::move(receiver); }
  send_net_command(held, {NetCommand::SendChat{"late"}});
}

struct ChatOrderCase {
  std::string name;
  std::vector<ChatLine> arrivals;  // own lines appended, the partner's added in order
  std::vector<std::string> shown;
};

TEST(SessionShared, ThePartnersChatKeepsTheOrderOfTheirMessageIds) {
  const std::vector<ChatOrderCase> cases = {
      {"in order", {{"p1", false, 1}, {"p2", false, 2}}, {"p1", "p2"}},
      {"a re-sent first message shows before the second", {{"p2", false, 2}, {"p1", false, 1}}, {"p1", "p2"}},
      {"own lines stay where they were written",
       {{"p1", false, 1}, {"me1", true, 1}, {"p3", false, 3}, {"me2", true, 2}, {"p2", false, 2}},
       {"p1", "me1", "p2", "p3", "me2"}},
      {"two late ones", {{"p3", false, 3}, {"p1", false, 1}, {"p2", false, 2}}, {"p1", "p2", "p3"}},
      {"a partner's own ID does not order against ours", {{"me5", true, 5}, {"p1", false, 1}}, {"me5", "p1"}},
  };
  for (const ChatOrderCase& c : cases) {
    SessionState state;
    for (const ChatLine& line : c.arrivals) {
      if (line.from_me) {
        append_chat_line(state, line);
      } else {
        add_partner_chat_line(state, line);
      }
    }
    std::vector<std::string> shown;
    for (const ChatLine& line : state.chat) shown.push_back(line.text);
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

TEST(SessionShared, AnInsertedLineKeepsTheLogAtItsBound) {
  SessionState state;
  for (std::uint32_t id = 1; id <= kMaxChatLogLines + 1; ++id) {
    if (id != 500) add_partner_chat_line(state, {std::to_string(id), false, id});
  }
  add_partner_chat_line(state, {"500", false, 500});
  ASSERT_EQ(state.chat.size(), kMaxChatLogLines);
  EXPECT_EQ(state.chat.front().text, "2");
  EXPECT_EQ(state.chat[498].text, "500");
  EXPECT_EQ(state.chat.back().text, std::to_string(kMaxChatLogLines + 1));
}

}  // namespace
}  // namespace tavro::net
