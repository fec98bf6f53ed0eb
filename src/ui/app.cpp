#include "ui/app.h"

#include <algorithm>

#include "base/log.h"
#include "crypto/bytes.h"
#include "os/environment.h"
#include "os/files.h"
#include "ui/panels.h"
#include "ui/theme.h"

namespace tavro::ui {
namespace {

// Tells the supervisor that the window has shown; a failure is ignored.
void signal_window_showing() {
  if (auto ready_file = os::env_var(kReadyFileVariable)) {
    (void)os::write_new_file_in_shared_folder(*ready_file, crypto::as_bytes("ok"));
  }
  log_line("window is showing");
}

// The home layout's panels, empty until their screens are built.
void draw_home_layout() {
  PanelArea area;
  { auto menu = top_panel(area, "menu", ImGui::GetFrameHeight(), {rgb(palette::kWhite), std::nullopt, {8, 3}}); }
  { auto header = top_panel(area, "header", 70, {}); }
  float status_row = std::max(10.0f, ImGui::GetTextLineHeight());
  {
    auto status = bottom_panel(area, "status", status_row, {rgb(palette::kWhite), rgb(palette::kBorder), {12, 6}});
  }
  { auto home = central_panel(area, "home", {rgb(palette::kPanel), std::nullopt, {14, 14}}); }
}

}  // namespace

App::App(std::optional<std::string> screenshot_path) {
  if (screenshot_path) screenshot = ScreenshotState{*screenshot_path};
}

void App::update(GuiContext& context) { app_update(*this, context); }

std::string drawing_with_text(const AdapterDescription& adapter) {
  return "drawing with " + adapter.name + " (" + adapter.api + ", " + std::string(device_type_short_name(adapter.device_type)) +
         ")";
}

std::unique_ptr<Application> app_new(GuiContext& context, std::optional<std::string> screenshot_path) {
  apply_theme();
  if (auto adapter = context.adapter()) log_line(drawing_with_text(*adapter));
  return std::make_unique<App>(std::move(screenshot_path));
}

void app_update(App& app, GuiContext& context) {
  if (++app.frame_count == kWindowShowingFrame) signal_window_showing();
  if (app.screenshot) run_screenshot_steps(*app.screenshot, app.frame_count, context);
  draw_home_layout();
}

}  // namespace tavro::ui
