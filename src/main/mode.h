#pragma once
#include <optional>
#include <string>
#include <vector>

#include "main/renderer.h"

namespace tavro {

// Every argument of the process, the program path first.
using ArgumentList = std::vector<std::string>;

enum class ModeKind { Service, DesktopAgent, InstallHelper, UninstallHelper, WindowProcess, Supervisor };

struct ModeChoice {
  ModeKind kind = ModeKind::Supervisor;
  Renderer renderer = Renderer::Card;  // for WindowProcess only
  friend bool operator==(const ModeChoice&, const ModeChoice&) = default;
};

// The helper switches count only as the first argument after the program path; then the
// first "--drawing" anywhere decides, and only with a valid renderer right after it.
ModeChoice choose_mode(const ArgumentList& arguments);

// The argument after the first "--screenshot"; none when there is none, when it is last, or
// when only a "--drawing" pair with a renderer follows it (the one the supervisor appends).
std::optional<std::string> screenshot_path(const ArgumentList& arguments);

// Whether any argument is "--screenshot", with or without a path after it.
bool has_screenshot_switch(const ArgumentList& arguments);

// What a window process for renderer is started with: the supervisor's arguments after the
// program path without any "--drawing" (nor the renderer's short name right after one), then
// "--drawing" and the renderer.
std::vector<std::string> window_process_arguments(const ArgumentList& arguments, Renderer renderer);

}  // namespace tavro
