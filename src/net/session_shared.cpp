#include "net/session_shared.h"

#include <algorithm>

#include "net/constants.h"

namespace tavro::net {

SessionShared make_session_shared(std::string password) {
  SessionState state;
  state.password = std::move(password);
  return make_shared_record<SessionState>(std::move(state));
}

void send_net_command(const std::optional<NetCommandSender>& sender, NetCommand command) {
  if (sender) sender->send(std::move(command));
}

std::pair<std::optional<NetCommandSender>, SessionShared> new_screenshot_session_shared(std::string password) {
  SessionShared shared = make_session_shared(std::move(password));
  shared->with([](SessionState& state) { state.local_port = kFirstSessionPort; });
  return {std::nullopt, shared};
}

namespace {

void keep_last_chat_lines(SessionState& state) {
  if (state.chat.size() > kMaxChatLogLines) state.chat.erase(state.chat.begin());
}

}  // namespace

void append_chat_line(SessionState& state, ChatLine line) {
  state.chat.push_back(std::move(line));
  keep_last_chat_lines(state);
}

void add_partner_chat_line(SessionState& state, ChatLine line) {
  auto later = std::ranges::find_if(
      state.chat, [&line](const ChatLine& shown) { return !shown.from_me && shown.message_id > line.message_id; });
  state.chat.insert(later, std::move(line));
  keep_last_chat_lines(state);
}

}  // namespace tavro::net
