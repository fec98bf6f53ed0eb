#include "ui/decide/session_texts.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/constants.h"

namespace tavro::ui {
namespace {

using namespace std::chrono_literals;

TEST(ElapsedText, MinutesAndSecondsWithoutHours) {
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "00:00"}, {61, "01:01"}, {3599, "59:59"}, {3600, "60:00"}, {6000, "100:00"}, {7500, "125:00"}, {9, "00:09"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(elapsed_text(seconds), text) << seconds;
}

TEST(ElapsedSeconds, WholeSecondsSinceTheStartOrNone) {
  Instant start{};
  EXPECT_EQ(elapsed_seconds(std::nullopt, start + 10s), 0u);
  EXPECT_EQ(elapsed_seconds(start, start + 999ms), 0u);
  EXPECT_EQ(elapsed_seconds(start, start + 61999ms), 61u);
  EXPECT_EQ(elapsed_seconds(start + 5s, start), 0u);
}

TEST(FormatBytes, StepsOf1024RoundedToNearestTiesToEven) {
  const std::uint64_t gib = 1073741824;
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1 KB"},
      {1536, "2 KB"},
      {2560, "2 KB"},
      {1048575, "1024 KB"},
      {1048576, "1.0 MB"},
      {1073741823, "1024.0 MB"},
      {gib, "1.0 GB"},
      {5 * gib, "5.0 GB"},
      {2097152 + 104857, "2.1 MB"},
      {40960, "40 KB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(format_bytes(bytes), text) << bytes;
}

TEST(BarTexts, TrafficLinesButtonsAndTheTab) {
  EXPECT_EQ(remote_bar_traffic(187, 2097152, 40960), "🔒 03:07 · ↓ 2.0 MB ↑ 40 KB");
  EXPECT_EQ(session_bar_line(" · via internet relay", 187, 2097152, 40960),
            "🔒 encrypted · via internet relay · 03:07 · ↓ 2.0 MB ↑ 40 KB");
  EXPECT_EQ(session_bar_line("", 187, 2097152, 40960), "🔒 encrypted · 03:07 · ↓ 2.0 MB ↑ 40 KB");
  EXPECT_EQ(chat_button_text(3, false), "💬 Chat (3)");
  EXPECT_EQ(chat_button_text(3, true), "💬 Chat");
  EXPECT_EQ(chat_button_text(0, false), "💬 Chat");
  EXPECT_EQ(bar_tab_text("123 456 789", 0), "▼  123 456 789");
  EXPECT_EQ(bar_tab_text("123 456 789", 2), "▼  123 456 789  ·  Chat (2)");
  EXPECT_EQ(full_screen_button_text(false), "Full screen");
  EXPECT_EQ(full_screen_button_text(true), "Exit full screen");
}

TEST(DecideChatSend, BlankAndOverLongTextsStayInTheBox) {
  const std::size_t limit = net::kMaxSentChatTextBytes;
  std::string euro_limit;
  while (euro_limit.size() + 3 <= limit) euro_limit += "€";  // 1353 bytes of three-byte characters
  struct Case {
    bool asked;
    std::string text;
    ChatSend expected;
  };
  const std::vector<Case> cases = {
      {false, "hello", ChatSend::Nothing},
      {true, "", ChatSend::KeptBlank},
      {true, "   ", ChatSend::KeptBlank},
      {true, "\t \u00A0\u3000\n", ChatSend::KeptBlank},
      {true, " hi ", ChatSend::Send},
      {true, std::string(limit, 'x'), ChatSend::Send},
      {true, std::string(limit + 1, 'x'), ChatSend::KeptTooLong},
      {true, euro_limit, ChatSend::Send},
      {true, euro_limit + "€", ChatSend::KeptTooLong},
  };
  for (const Case& c : cases) EXPECT_EQ(decide_chat_send(c.asked, c.text), c.expected) << c.text.size();
  EXPECT_FALSE(chat_byte_counter(std::string(limit, 'x')).has_value());
  EXPECT_EQ(chat_byte_counter(std::string(1400, 'x')), "1400 / 1355 bytes");
}

TEST(ChatBoxTakesKeyboard, AfterItsEnterWhateverBecameOfTheTextAfterSendWhenTheMessageWent) {
  struct Case {
    ChatAsked asked;
    ChatSend outcome;
    bool takes;
  };
  const std::vector<Case> cases = {
      {ChatAsked::ByEnter, ChatSend::Send, true},
      {ChatAsked::ByEnter, ChatSend::KeptBlank, true},
      {ChatAsked::ByEnter, ChatSend::KeptTooLong, true},
      {ChatAsked::BySendButton, ChatSend::Send, true},
      {ChatAsked::BySendButton, ChatSend::KeptBlank, false},
      {ChatAsked::BySendButton, ChatSend::KeptTooLong, false},
      {ChatAsked::No, ChatSend::Nothing, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chat_box_takes_keyboard(c.asked, c.outcome), c.takes)
        << static_cast<int>(c.asked) << " " << static_cast<int>(c.outcome);
  }
}

}  // namespace
}  // namespace tavro::ui
