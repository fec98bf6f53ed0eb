#pragma once
// The window process's client of the desktop agent. The agent itself does not exist in this
// build yet: every connection attempt fails as "no agent", so callers use the local desktop,
// and attempts are spaced by the agent back-off.
#include <cstdint>
#include <variant>

#include "platform/input_event.h"
#include "platform/rgb_frame.h"

namespace tavro::helper {

struct AgentNoFrame {};
struct AgentUnavailable {};
using AgentCapture = std::variant<platform::RgbFrame, AgentNoFrame, AgentUnavailable>;

AgentCapture agent_capture(std::uint32_t max_width, std::uint32_t max_height);

// True when the agent took the event; false when the caller must inject it locally.
bool agent_send_input(const platform::InputEvent& event);

// An agent turned this executable away (another build); read by the admin screens.
bool agent_refused();

}  // namespace tavro::helper
