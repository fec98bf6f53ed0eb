#include "ui/shell/screenshot_mode.h"

#include <unistd.h>

#include <string>
#include <system_error>

#include "ui/shell/picture_file.h"

namespace tavro::ui {

ScreenshotAction save_screenshot_callback(std::filesystem::path path, std::shared_ptr<std::atomic<bool>> saved,
                                          RepaintCallback repaint) {
  return [path = std::move(path), saved = std::move(saved), repaint = std::move(repaint)](const RgbaImage& picture) {
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    if (auto written = write_picture(path, picture); !written) {
      std::string line = "could not save screenshot: " + written.error() + "\n";
      ssize_t result = ::write(STDERR_FILENO, line.data(), line.size());
      (void)result;
    }
    saved->store(true);
    repaint();
  };
}

void run_screenshot_steps(ScreenshotState& state, std::uint64_t frame_count, GuiContext& context) {
  context.request_repaint();
  if (state.saved->load()) {
    context.close();
  } else if (frame_count >= kScreenshotAfterFrames && !state.requested) {
    state.requested = true;
    context.take_screenshot(save_screenshot_callback(state.path, state.saved, context.repaint_callback()));
  }
}

}  // namespace tavro::ui
