#include "ui/chat_scroll.h"

namespace tavro::ui {
namespace {

constexpr float kBottomSlack = 1.0f;

}  // namespace

bool chat_list_follows(const ChatListScroll& list) {
  bool at_bottom = list.scroll >= list.bottom_before - kBottomSlack;
  // A bottom that did not move on leaves the list be, so a fraction the toolkit rounds away
  // does not ask for frames forever.
  return at_bottom && list.bottom_now > list.scroll + kBottomSlack;
}

}  // namespace tavro::ui
