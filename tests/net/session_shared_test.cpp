#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavro::net
