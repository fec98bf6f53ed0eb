#include "main/window_process.h"

#include <cstdlib>

#include "base/crash.h"
#include "base/log.h"
#include "base/text.h"
#include "main/software_drawing.h"
#include "os/environment.h"
#include "os/fail_fast.h"
#include "ui/screens/app.h"
#include "ui/shell/icon.h"

namespace tavro {

bool test_crash_requested(const std::optional<std::string>& variable, Renderer renderer) {
  if (!variable || !is_valid_utf8(*variable)) return false;
  for (const std::string& piece : split_at(*variable, ',')) {
    if (piece == short_name(renderer)) return true;
  }
  return false;
}

std::string failure_payload_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const InvariantFailure& invariant) {
    if (invariant.text()) return *invariant.text();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
  }
  return kNoPayloadText;
}

ui::WindowOptions window_options(ui::RgbaImage icon) {
  return {"TAVRO", "TAVRO", ImVec2(720, 460), ImVec2(620, 420), std::move(icon)};
}

ui::DrawingLayerChoice drawing_layer_for(Renderer renderer) {
  switch (renderer) {
    case Renderer::Card: return ui::CardLayer{};
    case Renderer::Software: return ui::SoftwareLayer{software_renderer_settings()};
    case Renderer::Opengl: return ui::OpenGlLayer{};
  }
  return ui::OpenGlLayer{};
}

std::optional<std::string> window_run_failure(const std::function<std::expected<void, std::string>()>& run) {
  try {
    auto result = run();
    if (result) return std::nullopt;
    return result.error();
  } catch (const InvariantFailure&) {
    // The crash hook has logged it where it happened.
    return failure_payload_text(std::current_exception());
  } catch (...) {
    std::string text = failure_payload_text(std::current_exception());
    report_failure({std::source_location::current(), text});
    return text;
  }
}

std::string window_failed_text(Renderer renderer, const std::string& failure) {
  return std::string(long_name(renderer)) + " failed: " + failure;
}

int run_window_process(Renderer renderer, const std::optional<std::string>& screenshot_path) {
  log_line("opening the window with " + std::string(long_name(renderer)));
  if (test_crash_requested(os::env_var(kTestCrashVariable), renderer)) os::fail_fast();

  std::optional<std::string> failure = window_run_failure([&]() -> std::expected<void, std::string> {
    std::optional<ui::RgbaImage> icon = ui::decode_picture_rgba(ui::icon_png());
    if (!icon) fail_invariant("icon");
    return ui::run_window_shell(window_options(std::move(*icon)), drawing_layer_for(renderer),
                                [&](ui::GuiContext& context) { return ui::app_new(context, screenshot_path); });
  });
  if (!failure) return 0;
  log_line(window_failed_text(renderer, *failure));
  return 2;
}

}  // namespace tavro
