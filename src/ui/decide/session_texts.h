#pragma once
// The texts of a session's bars and chat: elapsed time, traffic, the buttons that count unread
// messages, whether a typed chat message goes out and where the keyboard goes then.
#include <cstdint>
#include <optional>
#include <string>

#include "net/session_shared.h"

namespace tavro::ui {

// Whole seconds since the session was confirmed; 0 without a start.
std::uint64_t elapsed_seconds(const std::optional<Instant>& connected_since, Instant now);

// "MM:SS", minutes not wrapping into hours: 3600 s reads 60:00.
std::string elapsed_text(std::uint64_t seconds);

// "1023 B", "2 KB", "1.0 MB", "5.0 GB": steps of 1024, the value rounded to nearest, ties to even.
std::string format_bytes(std::uint64_t bytes);

// The remote bar's line: "🔒 MM:SS · ↓ received ↑ sent".
std::string remote_bar_traffic(std::uint64_t seconds, std::uint64_t received, std::uint64_t sent);

// The session bar's line: "🔒 encrypted{suffix} · MM:SS · ↓ received ↑ sent".
std::string session_bar_line(const std::string& relay_suffix, std::uint64_t seconds, std::uint64_t received,
                             std::uint64_t sent);

// "💬 Chat", with "(n)" for unread messages while the panel is closed.
std::string chat_button_text(std::uint64_t unread, bool chat_open);

// The collapsed bar's tab: "▼  partner", with "  ·  Chat (n)" while messages are unread.
std::string bar_tab_text(const std::string& partner_text, std::uint64_t unread);

std::string full_screen_button_text(bool full_screen);

enum class ChatSend {
  Nothing,      // not asked
  Send,         // the whole text goes out as typed and the box empties
  KeptBlank,    // empty or only white space: stays in the box
  KeptTooLong,  // longer than one message may be: stays in the box, its byte count shown
};

// asked: Send was clicked, or Enter was pressed as the box gave up the keyboard.
ChatSend decide_chat_send(bool asked, const std::string& text);

enum class ChatAsked { No, ByEnter, BySendButton };

// Whether the message box takes the keyboard back: after its Enter whatever became of the text
// (the keys typed next to mend one that stayed must not reach the partner), after "Send" when
// the message went.
bool chat_box_takes_keyboard(ChatAsked asked, ChatSend outcome);

// "1400 / 1355 bytes" while the text is longer than a message may be; none otherwise.
std::optional<std::string> chat_byte_counter(const std::string& text);

}  // namespace tavro::ui
