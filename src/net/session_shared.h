#pragma once
// The records that cross from the session thread to the UI and back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "base/shared.h"
#include "net/address.h"
#include "net/input_event.h"
#include "net/remote_frame.h"

namespace tavro::net {

struct SessionStatus {
  struct Idle {
    std::optional<std::string> reason;
    friend bool operator==(const Idle&, const Idle&) = default;
  };
  struct Searching {
    friend bool operator==(const Searching&, const Searching&) = default;
  };
  struct Handshaking {
    friend bool operator==(const Handshaking&, const Handshaking&) = default;
  };
  struct Controlling {
    friend bool operator==(const Controlling&, const Controlling&) = default;
  };
  struct Controlled {
    friend bool operator==(const Controlled&, const Controlled&) = default;
  };
  struct Failed {
    std::string text;
    friend bool operator==(const Failed&, const Failed&) = default;
  };

  std::variant<Idle, Searching, Handshaking, Controlling, Controlled, Failed> state;
  friend bool operator==(const SessionStatus&, const SessionStatus&) = default;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(state);
  }
};

struct ChatLine {
  std::string text;
  bool from_me = false;
  // The sender's message ID (1, 2, 3, ... in each session).
  std::uint32_t message_id = 0;
  friend bool operator==(const ChatLine&, const ChatLine&) = default;
};

struct SessionState {
  SessionStatus status;
  std::string password;
  std::vector<ChatLine> chat;
  std::optional<RemoteFrame> frame;
  // The bytes of a picture the UI has shown, handed back for the session thread to decode a
  // later one into.
  std::vector<std::uint8_t> spare_rgba;
  std::optional<std::uint32_t> partner_id;
  std::optional<Instant> connected_since;
  std::optional<SocketAddress> partner_addr;
  std::uint64_t chat_received = 0;
  std::uint64_t frame_seq = 0;
  std::uint64_t bytes_received = 0;
  std::uint64_t bytes_sent = 0;
  std::optional<std::uint16_t> local_port;
  bool allow_input = true;
};

using SessionShared = Shared<SessionState>;

SessionShared make_session_shared(std::string password);

struct NetCommand {
  struct Connect {
    std::uint32_t partner_id = 0;
    std::string password;  // as typed
    std::optional<std::string> address;
  };
  struct Disconnect {};
  struct SendChat {
    std::string text;
  };
  struct Input {
    InputEvent event;
  };

  std::variant<Connect, Disconnect, SendChat, Input> command;
};

using NetCommandSender = Sender<NetCommand>;

// Hands the command to the session thread; dropped without a word when there is none.
void send_net_command(const std::optional<NetCommandSender>& sender, NetCommand command);

// Screenshot mode: no thread, no sender, port 51820.
std::pair<std::optional<NetCommandSender>, SessionShared> new_screenshot_session_shared(std::string password);

// Appends a chat line, keeping the last kMaxChatLogLines.
void append_chat_line(SessionState& state, ChatLine line);

// Adds a line of the partner's in the order of their message IDs: a message whose first copy
// was lost arrives (re-sent) after a later one and still shows before it. Keeps the last
// kMaxChatLogLines.
void add_partner_chat_line(SessionState& state, ChatLine line);

}  // namespace tavro::net
