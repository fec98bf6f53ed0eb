#include "ui/decide/admin_screens_texts.h"

#include "ui/decide/palette.h"

namespace tavro::ui {

using helper::HelperState;

ColouredText helper_state_line(HelperState state) {
  switch (state) {
    case HelperState::NotInstalled: return {"Helper is not installed on this PC", palette::kCaption};
    case HelperState::Installed: return {"Helper is installed but stopped", palette::kOrange};
    case HelperState::Running: return {"Helper is installed and running", palette::kGreen};
    case HelperState::Unknown: break;
  }
  return {"Couldn't check the helper", palette::kCaption};
}

std::string_view install_button_label(HelperState state) {
  return state == HelperState::NotInstalled ? kInstallHelperLabel : kUpdateHelperLabel;
}

bool install_button_enabled(bool busy) { return !busy; }

bool remove_button_enabled(HelperState state, bool busy) {
  return !busy && (state == HelperState::Installed || state == HelperState::Running);
}

bool version_warning_shown(HelperState state, bool agent_refused) {
  return state == HelperState::Running && agent_refused;
}

std::optional<ColouredText> helper_outcome_line(bool busy, const std::string& message) {
  if (busy) return ColouredText{std::string(kWaitingForWindows), palette::kOrange};
  if (message.empty()) return std::nullopt;
  return ColouredText{message, palette::kCaption};
}

}  // namespace tavro::ui
