#include "ui/decide/session_texts.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "base/white_space.h"
#include "net/constants.h"

namespace tavro::ui {
namespace {

// Formatted with printf, which rounds the exact binary value to nearest, ties to even.
std::string with_unit(double value, int decimals, const char* unit) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.*f %s", decimals, value, unit);
  return text.data();
}

}  // namespace

std::uint64_t elapsed_seconds(const std::optional<Instant>& connected_since, Instant now) {
  if (!connected_since || now < *connected_since) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now - *connected_since).count());
}

std::string elapsed_text(std::uint64_t seconds) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text.data();
}

std::string format_bytes(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
  if (bytes < kKiB) return std::to_string(bytes) + " B";
  if (bytes < kMiB) return with_unit(static_cast<double>(bytes) / kKiB, 0, "KB");
  if (bytes < kGiB) return with_unit(static_cast<double>(bytes) / kMiB, 1, "MB");
  return with_unit(static_cast<double>(bytes) / kGiB, 1, "GB");
}

std::string remote_bar_traffic(std::uint64_t seconds, std::uint64_t received, std::uint64_t sent) {
  return "🔒 " + elapsed_text(seconds) + " · ↓ " + format_bytes(received) + " ↑ " + format_bytes(sent);
}

std::string session_bar_line(const std::string& relay_suffix, std::uint64_t seconds, std::uint64_t received,
                             std::uint64_t sent) {
  return "🔒 encrypted" + relay_suffix + " · " + elapsed_text(seconds) + " · ↓ " + format_bytes(received) + " ↑ " +
         format_bytes(sent);
}

std::string chat_button_text(std::uint64_t unread, bool chat_open) {
  if (unread == 0 || chat_open) return "💬 Chat";
  return "💬 Chat (" + std::to_string(unread) + ")";
}

std::string bar_tab_text(const std::string& partner_text, std::uint64_t unread) {
  std::string tab = "▼  " + partner_text;
  if (unread > 0) tab += "  ·  Chat (" + std::to_string(unread) + ")";
  return tab;
}

std::string full_screen_button_text(bool full_screen) { return full_screen ? "Exit full screen" : "Full screen"; }

ChatSend decide_chat_send(bool asked, const std::string& text) {
  if (!asked) return ChatSend::Nothing;
  if (trim_white_space(text).empty()) return ChatSend::KeptBlank;
  if (text.size() > net::kMaxSentChatTextBytes) return ChatSend::KeptTooLong;
  return ChatSend::Send;
}

bool chat_box_takes_keyboard(ChatAsked asked, ChatSend outcome) {
  switch (asked) {
    case ChatAsked::No: return false;
    case ChatAsked::ByEnter: return true;
    case ChatAsked::BySendButton: return outcome == ChatSend::Send;
  }
  return false;
}

std::optional<std::string> chat_byte_counter(const std::string& text) {
  if (text.size() <= net::kMaxSentChatTextBytes) return std::nullopt;
  return std::to_string(text.size()) + " / " + std::to_string(net::kMaxSentChatTextBytes) + " bytes";
}

}  // namespace tavro::ui
