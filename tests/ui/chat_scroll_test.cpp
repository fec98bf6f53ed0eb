// The chat's message list follows new messages while it is at the bottom, and stays put while
// the user has scrolled up.
#include "ui/chat_scroll.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::ui {
namespace {

TEST(ChatListFollows, WhileAtTheBottomAndOnlyWhenTheBottomMoved) {
  struct Case {
    const char* name;
    ChatListScroll list;
    bool follows;
  };
  const std::vector<Case> cases = {
      {"the first message that overflows the list", {0, 0, 12.5f}, true},
      {"a message below a list at its bottom", {400, 400, 433}, true},
      {"the bottom as the toolkit rounds it", {400, 400.6f, 433}, true},
      {"a scroll bar dragged to within a point", {399.2f, 400, 433}, true},
      {"scrolled up by the user", {380, 400, 433}, false},
      {"scrolled up a little over a point", {398.9f, 400, 433}, false},
      {"nothing new at the bottom", {400, 400, 400}, false},
      {"a fraction of a point that rounds away", {400, 400, 400.6f}, false},
      {"a list that does not overflow", {0, 0, 0}, false},
      {"fewer messages than fill it (a new session)", {400, 400, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(chat_list_follows(c.list), c.follows) << c.name;
}

}  // namespace
}  // namespace tavro::ui
