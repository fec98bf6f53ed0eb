#pragma once
// The application state kept between frames and its per-frame update.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/ready_file.h"
#include "ui/screenshot_mode.h"
#include "ui/window_shell.h"

namespace tavro::ui {

inline constexpr std::uint64_t kWindowShowingFrame = 5;

class App final : public Application {
 public:
  explicit App(std::optional<std::string> screenshot_path);
  void update(GuiContext& context) override;

  // Present in screenshot mode.
  std::optional<ScreenshotState> screenshot;
  std::uint64_t frame_count = 0;
};

// The application creator: theme, the adapter's log line, the state.
std::unique_ptr<Application> app_new(GuiContext& context, std::optional<std::string> screenshot_path);
void app_update(App& app, GuiContext& context);

// "drawing with {adapter} ({api}, {device type})".
std::string drawing_with_text(const AdapterDescription& adapter);

}  // namespace tavro::ui
