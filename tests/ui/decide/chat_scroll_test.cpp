// The chat's message list follows new messages while it is at the bottom, and stays put while
// the user has scrolled up.
#include "ui/decide/chat_scroll.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::ui {
namespace {

TEST(ChatListFollow, WhileAtTheBottomAndOnlyWhenTheBottomMoved) {
  struct Case {
    const char* name;
    ChatListScroll list;
    bool to_bottom;
    std::optional<float> left_at;
  };
  const std::vector<Case> cases = {
      {"the first message that overflows the list", {0, 0, 12.5f, std::nullopt}, true, 12.5f},
      {"a message below a list at its bottom", {400, 400, 433, std::nullopt}, true, 433},
      {"the bottom as the toolkit rounds it", {400, 400.6f, 433, std::nullopt}, true, 433},
      {"a scroll bar dragged to within a point", {399.2f, 400, 433, std::nullopt}, true, 433},
      {"at the bottom with nothing new", {400, 400, 400, std::nullopt}, false, 400},
      {"a fraction of a point that rounds away", {400, 400, 400.6f, std::nullopt}, false, 400},
      {"a list that does not overflow", {0, 0, 0, std::nullopt}, false, 0},
      {"fewer messages than fill it (a new session)", {400, 400, 0, std::nullopt}, false, 400},
      {"grown shorter where it was left following", {446, 464, 464, 446}, true, 464},
      {"where it was asked to go, the toolkit's rounding short", {463.4f, 464, 464, 464}, false, 463.4f},
      {"scrolled up by the user", {380, 400, 433, std::nullopt}, false, std::nullopt},
      {"scrolled up a little over a point", {398.9f, 400, 433, std::nullopt}, false, std::nullopt},
      {"scrolled up by the user from where it was left", {300, 464, 497, 464}, false, std::nullopt},
      {"scrolled up and grown shorter", {300, 464, 480, std::nullopt}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    ChatListFollow follow = chat_list_follow(c.list);
    EXPECT_EQ(follow.to_bottom, c.to_bottom) << c.name;
    EXPECT_EQ(follow.left_at, c.left_at) << c.name;
  }
}

}  // namespace
}  // namespace tavro::ui
