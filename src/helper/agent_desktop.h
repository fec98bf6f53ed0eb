#pragma once
// The desktop agent's capture and injection, always on the desktop that takes input now:
// the console's own display, or the secure display while that one has the input.
#include <cstdint>
#include <optional>

#include "platform/input_event.h"
#include "platform/rgb_frame.h"

namespace tavro::helper {

// Once at the agent's start, before any thread: the agent's X authority file is made to
// hold the cookies of both displays of its session. False when a cookie file cannot be
// trusted (the reason is logged): the agent then ends.
bool prepare_agent_desktops(std::uint32_t session);

std::optional<platform::RgbFrame> capture_input_desktop(std::uint32_t max_width, std::uint32_t max_height);
void inject_on_input_desktop(const platform::InputEvent& event);

}  // namespace tavro::helper
