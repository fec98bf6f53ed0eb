#pragma once
// What the session status decides about the window: its layout, the reaction to a change,
// the repaint cadence, and the texts the session panels are handed.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "net/address.h"
#include "net/session_shared.h"
#include "ui/decide/screen_rect.h"

namespace tavro::ui {

enum class Layout { Home, Controlling, Controlled };

Layout layout_for(const net::SessionStatus& status);

struct InnerSize {
  float width;
  float height;
  friend bool operator==(const InnerSize&, const InnerSize&) = default;
};

inline constexpr InnerSize kControllingSize{1200, 780};
inline constexpr InnerSize kHomeSize{720, 460};

// What a frame does when the status differs from the one it saw last: entering Controlling
// sets the large size and closes the chat; leaving it leaves full screen, resets the session's
// state in the App and sets the small size. Entering Controlled changes nothing.
struct StatusChange {
  bool changed = false;
  bool entered_controlling = false;
  bool left_controlling = false;
  friend bool operator==(const StatusChange&, const StatusChange&) = default;
};

StatusChange status_change(const net::SessionStatus& last, const net::SessionStatus& now);

// The longest a frame of this layout may wait for the next; none: only input and wake-ups.
std::optional<std::chrono::milliseconds> layout_repaint_interval(Layout layout);

inline constexpr float kChatPanelMinWidth = 220.0f;
inline constexpr float kCentralPanelMinWidth = 220.0f;

// The chat panel's width for the width the user dragged it to: never under 220 points, and
// never so wide that the panel beside it (the partner's picture) gets under 220.
float chat_panel_width(float wanted, float area_width);

// How far the chat panel's heading moves down, from the top of the panel's content, so that the
// remote bar floating over a narrow window's top leaves it whole: to the bar's bottom and a
// little more where the two overlap across, else nothing.
inline constexpr float kBelowBarGap = 4.0f;
float chat_heading_drop(const std::optional<ScreenRect>& remote_bar, float panel_left, float panel_right,
                        float content_top);

// The partner ID in its grouped form, or empty without one.
std::string partner_id_text(std::optional<std::uint32_t> partner_id);

// "{} is connected to this computer".
std::string session_bar_title(const std::string& partner_text);

// " · via internet relay" for a partner inside the relay network, else empty.
std::string relay_suffix(const std::optional<net::SocketAddress>& partner_addr);

}  // namespace tavro::ui
