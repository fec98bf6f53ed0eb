#include "net/desktop_access.h"

#include <type_traits>
#include <variant>

#include "helper/agent_client.h"
#include "platform/input_injection.h"
#include "platform/screen_capture.h"

namespace tavro::net {

std::optional<platform::RgbFrame> capture_screen_any(std::uint32_t max_width, std::uint32_t max_height) {
  helper::AgentCapture answer = helper::agent_capture(max_width, max_height);
  if (auto* frame = std::get_if<platform::RgbFrame>(&answer)) return std::move(*frame);
  if (std::holds_alternative<helper::AgentNoFrame>(answer)) return std::nullopt;
  return platform::capture_primary_screen(max_width, max_height);
}

void inject_input_any(const platform::InputEvent& event) {
  if (!helper::agent_send_input(event)) platform::inject_input_event(event);
}

}  // namespace tavro::net
