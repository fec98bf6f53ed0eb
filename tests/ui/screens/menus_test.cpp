#include "ui/screens/menus.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::ui {
namespace {

TEST(DisconnectEnabled, OnlyDuringASession) {
  using S = net::SessionStatus;
  const std::vector<std::pair<S, bool>> cases = {
      {{S::Idle{}}, false},        {{S::Idle{"Disconnected"}}, false}, {{S::Searching{}}, false},
      {{S::Handshaking{}}, false}, {{S::Failed{"x"}}, false},          {{S::Controlling{}}, true},
      {{S::Controlled{}}, true},
  };
  for (const auto& [status, enabled] : cases) EXPECT_EQ(disconnect_enabled(status), enabled) << status.state.index();
}

}  // namespace
}  // namespace tavro::ui
