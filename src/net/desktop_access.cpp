#include "net/desktop_access.h"

#include <type_traits>
#include <variant>

#include "helper/agent_client.h"
#include "platform/input_injection.h"
#include "platform/screen_capture.h"

namespace tavro::net {

bool capture_screen_any_into(platform::RgbFrame& picture, std::uint32_t max_width, std::uint32_t max_height,
                             const platform::RowsDone& rows_done) {
  helper::AgentCapture answer = helper::agent_capture(max_width, max_height);
  if (auto* frame = std::get_if<platform::RgbFrame>(&answer)) {
    picture = std::move(*frame);
    return true;
  }
  if (std::holds_alternative<helper::AgentNoFrame>(answer)) return false;
  return platform::capture_primary_screen_into(picture, max_width, max_height, {}, rows_done);
}

std::optional<platform::RgbFrame> capture_screen_any(std::uint32_t max_width, std::uint32_t max_height) {
  platform::RgbFrame picture;
  if (!capture_screen_any_into(picture, max_width, max_height, {})) return std::nullopt;
  return picture;
}

void inject_input_any(const platform::InputEvent& event) {
  if (!helper::agent_send_input(event)) platform::inject_input_event(event);
}

}  // namespace tavro::net
