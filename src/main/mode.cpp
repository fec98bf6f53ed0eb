#include "main/mode.h"

#include <algorithm>

namespace tavro {
namespace {

constexpr std::string_view kDrawing = "--drawing";
constexpr std::string_view kScreenshot = "--screenshot";

}  // namespace

ModeChoice choose_mode(const ArgumentList& arguments) {
  if (arguments.size() >= 2) {
    const std::string& first = arguments[1];
    if (first == "--service") return {ModeKind::Service};
    if (first == "--desktop-agent") return {ModeKind::DesktopAgent};
    if (first == "--install-helper") return {ModeKind::InstallHelper};
    if (first == "--uninstall-helper") return {ModeKind::UninstallHelper};
  }
  auto drawing = std::find(arguments.begin(), arguments.end(), kDrawing);
  if (drawing != arguments.end() && drawing + 1 != arguments.end()) {
    if (auto renderer = renderer_from_short_name(*(drawing + 1))) return {ModeKind::WindowProcess, *renderer};
  }
  return {ModeKind::Supervisor};
}

std::optional<std::string> screenshot_path(const ArgumentList& arguments) {
  auto screenshot = std::find(arguments.begin(), arguments.end(), kScreenshot);
  if (screenshot == arguments.end() || screenshot + 1 == arguments.end()) return std::nullopt;
  // The renderer pair the supervisor appends to a "--screenshot" typed last is not a path.
  auto rest = arguments.end() - screenshot - 1;
  if (rest == 2 && *(screenshot + 1) == kDrawing && renderer_from_short_name(*(screenshot + 2))) return std::nullopt;
  return *(screenshot + 1);
}

bool has_screenshot_switch(const ArgumentList& arguments) {
  return std::find(arguments.begin(), arguments.end(), kScreenshot) != arguments.end();
}

std::vector<std::string> window_process_arguments(const ArgumentList& arguments, Renderer renderer) {
  std::vector<std::string> handed_on;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == kDrawing) {
      // The renderer after it goes too; any other word ("--screenshot") is the user's.
      if (i + 1 < arguments.size() && renderer_from_short_name(arguments[i + 1])) ++i;
      continue;
    }
    handed_on.push_back(arguments[i]);
  }
  handed_on.emplace_back(kDrawing);
  handed_on.emplace_back(short_name(renderer));
  return handed_on;
}

}  // namespace tavro
