#pragma once
// The screenshot mode's frame steps: after 120 frames the window's picture goes to the
// path, then the window closes.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "ui/shell/gui_context.h"

namespace tavro::ui {

inline constexpr std::uint64_t kScreenshotAfterFrames = 120;

struct ScreenshotState {
  std::filesystem::path path;
  std::shared_ptr<std::atomic<bool>> saved = std::make_shared<std::atomic<bool>>(false);
  bool requested = false;
};

// The one-shot save action handed to the shell with the screenshot request: writes the
// picture (parent folders made first), reports a failure on standard error, then marks the
// picture saved and asks for the frame that closes the window.
ScreenshotAction save_screenshot_callback(std::filesystem::path path, std::shared_ptr<std::atomic<bool>> saved,
                                          RepaintCallback repaint);

// Step 2 of every frame in screenshot mode; frame_count already counts this frame.
void run_screenshot_steps(ScreenshotState& state, std::uint64_t frame_count, GuiContext& context);

}  // namespace tavro::ui
