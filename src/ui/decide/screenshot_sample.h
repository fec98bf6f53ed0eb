#pragma once
// What the screenshot mode shows: the view TAVRO_SHOW chooses, the sample desktop picture
// and the sample session.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/session_shared.h"

namespace tavro::ui {

inline constexpr const char* kShowVariable = "TAVRO_SHOW";
inline constexpr std::uint32_t kSamplePartnerId = 123456789;
inline constexpr std::uint32_t kSamplePictureWidth = 1280;
inline constexpr std::uint32_t kSamplePictureHeight = 720;

enum class ScreenshotView { Home, Session, SessionHidden, About, Guide };

// The variable's value (none when unset or not valid UTF-8): anything that begins with
// "session" shows the sample session, exactly "session-hidden" with the bar collapsed,
// exactly "about" or "guide" that window over the home screen; anything else the home screen.
ScreenshotView screenshot_view(const std::optional<std::string>& show);

bool shows_sample_session(ScreenshotView view);

// RGBA, rows from the top: a blue-green gradient over a dark task bar in the last 39 rows.
std::vector<std::uint8_t> make_demo_desktop_image(std::uint32_t width, std::uint32_t height);

// The sample session written into the screenshot mode's shared state, as of now.
void write_sample_session(net::SessionState& state, Instant now);

}  // namespace tavro::ui
