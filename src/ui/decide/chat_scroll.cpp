#include "ui/decide/chat_scroll.h"

namespace tavro::ui {
namespace {

constexpr float kBottomSlack = 1.0f;

}  // namespace

ChatListFollow chat_list_follow(const ChatListScroll& list) {
  bool at_bottom = list.scroll >= list.bottom_before - kBottomSlack;
  bool where_left = list.left_at && list.scroll >= *list.left_at - kBottomSlack;
  if (!at_bottom && !where_left) return {};
  // A bottom that did not move on leaves the list be, so a fraction the toolkit rounds away
  // does not ask for frames forever.
  if (list.bottom_now > list.scroll + kBottomSlack) return {true, list.bottom_now};
  return {false, list.scroll};
}

}  // namespace tavro::ui
