#pragma once
// The choice between the desktop agent and this process's own access to the local desktop:
// the agent first, the local display only while the agent is unavailable.
#include <cstdint>
#include <optional>

#include "net/screen_picture.h"
#include "platform/input_event.h"
#include "platform/rgb_frame.h"
#include "platform/screen_capture.h"

namespace tavro::net {

// The agent's picture; none when the agent has none; the local capture when it is unavailable.
std::optional<platform::RgbFrame> capture_screen_any(std::uint32_t max_width, std::uint32_t max_height);

// The same into `picture` for the screen sender: the agent's RGB picture, or the local capture
// straight into JPEG's planes with the bytes the picture hash reads, in the buffers of the
// picture before (reporting its rows as they are made); false for none.
bool capture_screen_any_into(ScreenPicture& picture, std::uint32_t max_width, std::uint32_t max_height,
                             const platform::RowsDone& rows_done);

// Through the agent, or injected locally when the agent did not take the event.
void inject_input_any(const platform::InputEvent& event);

}  // namespace tavro::net
