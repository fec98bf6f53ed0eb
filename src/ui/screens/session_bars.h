#pragma once
// The bars of a session: the remote bar of the controlling side, the session bar of the
// controlled side.
#include <cstdint>
#include <optional>
#include <string>

#include "net/session_shared.h"
#include "ui/decide/bar_layout.h"
#include "ui/shell/gui_context.h"

namespace tavro::ui {

inline constexpr std::uint32_t kBarButtonColour = 0x243B5A;
// Both bars' frames keep this much inside them on the left and the right.
inline constexpr float kBarMarginX = 12.0f;

struct SessionCounters {
  std::optional<Instant> connected_since;
  std::uint64_t bytes_received = 0;
  std::uint64_t bytes_sent = 0;
  std::uint64_t chat_received = 0;
};

struct RemoteBarItems {
  std::string partner_text;
  SessionCounters counters;
  std::uint32_t button_colour = kBarButtonColour;
};

struct SessionBarItems {
  std::string title;
  std::string relay_suffix;
  SessionCounters counters;
};

// A framed button with white body text on the fill, corners of radius 5.
bool bar_button(const std::string& text, std::uint32_t fill);

// Drawn inside the remote bar's frame: the bar in one row (its texts one above the other where
// the window is too narrow for that), or its tab while hidden.
void remote_bar_row(const RemoteBarItems& items, const std::optional<net::NetCommandSender>& net_commands,
                    bool& chat_open, bool& bar_hidden, bool& full_screen, GuiContext& context);
void remote_bar_ui(const RemoteBarItems& items, const std::optional<net::NetCommandSender>& net_commands,
                   bool& chat_open, bool& bar_hidden, bool& full_screen, GuiContext& context);

// A bar's two texts as drawn, the first one strong.
struct BarTexts {
  std::string first;
  std::string second;
};

// The session bar's texts, made once a frame, and where they go.
struct SessionBarLayout {
  BarTexts texts;
  BarLayout layout;
};

// Where the session bar's texts go in a window that wide, and the height its panel's content
// then takes.
SessionBarLayout session_bar_layout(const SessionBarItems& items, float window_width);
float session_bar_height(const BarLayout& layout);

// The content of the top panel "session_bar", in one row that ends with session_bar (its texts
// one above the other where the layout says).
void session_bar_traffic(const SessionBarLayout& bar, const std::optional<net::NetCommandSender>& net_commands);

// The session bar's Disconnect, at the right edge of the row.
void session_bar(const std::optional<net::NetCommandSender>& net_commands);

}  // namespace tavro::ui
