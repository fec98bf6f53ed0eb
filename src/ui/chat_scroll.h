#pragma once
// Whether the chat's message list follows new messages: it keeps the view at the bottom while
// it is scrolled to the bottom, and stays where it is while the user has scrolled up.

namespace tavro::ui {

// The list's scroll positions in points from the top of its content.
struct ChatListScroll {
  float scroll = 0;         // where it is scrolled to in this frame
  float bottom_before = 0;  // the farthest it could scroll as this frame began
  float bottom_now = 0;     // the farthest it can scroll with this frame's messages
};

// Whether the list is to scroll to bottom_now: it was at the bottom (within a point: the
// toolkit rounds positions, a dragged scroll bar too) and the bottom has moved beyond that.
bool chat_list_follows(const ChatListScroll& list);

}  // namespace tavro::ui
