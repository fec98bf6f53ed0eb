#include "ui/decide/screenshot_sample.h"

#include "base/text.h"

namespace tavro::ui {

ScreenshotView screenshot_view(const std::optional<std::string>& show) {
  if (!show || !is_valid_utf8(*show)) return ScreenshotView::Home;
  if (*show == "session-hidden") return ScreenshotView::SessionHidden;
  if (show->starts_with("session")) return ScreenshotView::Session;
  if (*show == "about") return ScreenshotView::About;
  if (*show == "guide") return ScreenshotView::Guide;
  return ScreenshotView::Home;
}

bool shows_sample_session(ScreenshotView view) {
  return view == ScreenshotView::Session || view == ScreenshotView::SessionHidden;
}

std::vector<std::uint8_t> make_demo_desktop_image(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
  std::uint8_t* out = pixels.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    // A picture under 40 rows has no task bar.
    bool task_bar = height >= 40 && y > height - 40;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      if (task_bar) {
        out[0] = 32, out[1] = 36, out[2] = 44;
      } else {
        out[0] = static_cast<std::uint8_t>(16 + (48 * std::uint64_t{x}) / width);
        out[1] = static_cast<std::uint8_t>(80 + (64 * std::uint64_t{y}) / height);
        out[2] = 154;
      }
      out[3] = 255;
    }
  }
  return pixels;
}

void write_sample_session(net::SessionState& state, Instant now) {
  state.frame = net::RemoteFrame{make_demo_desktop_image(kSamplePictureWidth, kSamplePictureHeight),
                                 kSamplePictureWidth, kSamplePictureHeight};
  state.frame_seq = 1;
  state.partner_id = kSamplePartnerId;
  state.connected_since = now;
  state.status = {net::SessionStatus::Controlling{}};
}

}  // namespace tavro::ui
