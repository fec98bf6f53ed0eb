#pragma once
#include <exception>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "main/renderer.h"
#include "ui/shell/drawing_layer.h"
#include "ui/shell/window_shell.h"

namespace tavro {

inline constexpr const char* kTestCrashVariable = "FERNLOOK_TEST_CRASH";
inline constexpr const char* kNoPayloadText = "it stopped unexpectedly";

// The window process: 0 when the window was closed, 2 when it could not run.
int run_window_process(Renderer renderer, const std::optional<std::string>& screenshot_path);

// Whether the test variable's value names this renderer: split at ",", no trimming.
bool test_crash_requested(const std::optional<std::string>& variable, Renderer renderer);

// The text of a failure that left the window's run: an invariant failure's text or another
// exception's message; "it stopped unexpectedly" when it carries none.
std::string failure_payload_text(const std::exception_ptr& failure);

// Runs the window: none when it closed normally, else the failure's text (the framework's
// error, or the payload of a failure that left the run; one that is not an invariant
// failure is reported through the crash hook here).
std::optional<std::string> window_run_failure(const std::function<std::expected<void, std::string>()>& run);

// "{long name} failed: {text}".
std::string window_failed_text(Renderer renderer, const std::string& failure);

// Title "TAVRO", 720 by 460, at least 620 by 420, the icon, application name "TAVRO".
ui::WindowOptions window_options(ui::RgbaImage icon);

ui::DrawingLayerChoice drawing_layer_for(Renderer renderer);

}  // namespace tavro
