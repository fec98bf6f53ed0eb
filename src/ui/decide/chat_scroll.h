#pragma once
// Whether the chat's message list follows new messages: it keeps the view at the bottom while
// it is scrolled to the bottom, and stays where it is while the user has scrolled up.
#include <optional>

namespace tavro::ui {

// The list's scroll positions in points from the top of its content.
struct ChatListScroll {
  float scroll = 0;         // where it is scrolled to in this frame
  float bottom_before = 0;  // the farthest it could scroll as this frame began
  float bottom_now = 0;     // the farthest it can scroll with this frame's messages and height
  // Where the frame before left the list while it followed; none while it did not. A list
  // that grew shorter (the byte counter came) is no longer at its new bottom, but still there.
  std::optional<float> left_at;
};

struct ChatListFollow {
  bool to_bottom = false;        // scroll to bottom_now
  std::optional<float> left_at;  // for the next frame
};

// At the bottom (within a point: the toolkit rounds positions, a dragged scroll bar too) or
// where it was left following, the list follows a bottom that moved beyond it; scrolled up by
// the user it stays.
ChatListFollow chat_list_follow(const ChatListScroll& list);

}  // namespace tavro::ui
