#include "net/desktop_access.h"

#include <type_traits>
#include <variant>

#include "helper/agent_client.h"
#include "platform/input_injection.h"
#include "platform/screen_capture.h"

namespace tavro::net {

bool capture_screen_any_into(ScreenPicture& picture, std::uint32_t max_width, std::uint32_t max_height,
                             const platform::RowsDone& rows_done) {
  helper::AgentCapture answer = helper::agent_capture(max_width, max_height);
  if (auto* frame = std::get_if<platform::RgbFrame>(&answer)) {
    picture = std::move(*frame);
    return true;
  }
  if (std::holds_alternative<helper::AgentNoFrame>(answer)) return false;
  auto* planes = std::get_if<platform::YccFrame>(&picture);
  if (planes == nullptr) planes = &picture.emplace<platform::YccFrame>();
  auto hashed_bytes = [](std::size_t width, std::size_t height) { return picture_hash_offsets(width * height * 3); };
  return platform::capture_primary_screen_into(*planes, max_width, max_height, hashed_bytes, {}, rows_done);
}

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
