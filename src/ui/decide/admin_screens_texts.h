#pragma once
// What the admin screens window shows, decided apart from its drawing: the helper's state
// line, the buttons' labels and whether they may be pressed, the warning and the outcome line.
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "helper/service_state.h"
#include "ui/decide/status_texts.h"

namespace tavro::ui {

inline constexpr const char* kAdminWindowTitle = "Admin screens (UAC)";
inline constexpr float kAdminWindowWidth = 480.0f;
inline constexpr std::chrono::seconds kAdminWindowRepaint{1};

inline constexpr std::string_view kAdminPromptText =
    "When a program asks \"Do you want to allow this app to make changes?\", Windows shows that prompt on a protected "
    "screen. Without help, your partner sees a dark screen and can't click it.";
inline constexpr std::string_view kAdminHelperText =
    "The TAVRO helper is a small Windows service on the PC that is being controlled. It lets partners see and click "
    "admin prompts, admin windows and the lock screen. TAVRO runs as administrator, so it installs or updates the "
    "helper by itself when it opens.";
inline constexpr std::string_view kHelperVersionWarning =
    "The helper has a different TAVRO version. Click \"Update / restart helper\".";
inline constexpr std::string_view kWaitingForWindows = "Waiting for Windows…";
// One label of two lines.
inline constexpr std::array<std::string_view, 2> kAdminNotes = {
    "• The helper runs a copy of TAVRO from Program Files, starts with Windows, and only serves programs on this PC. It "
    "does not open anything to the network.",
    "• Partners still need this PC's password, and \"Let partners use my mouse and keyboard\" still applies.",
};

inline constexpr std::string_view kInstallHelperLabel = "Install helper (asks for admin once)";
inline constexpr std::string_view kUpdateHelperLabel = "Update / restart helper";
inline constexpr std::string_view kRemoveHelperLabel = "Remove helper";

// One of the two buttons' elevated runs: the switch and the text shown when it succeeds.
struct HelperAction {
  std::string_view helper_switch;
  std::string_view success_text;
  friend bool operator==(const HelperAction&, const HelperAction&) = default;
};

inline constexpr HelperAction kInstallHelperAction{"--install-helper",
                                                   "The helper is installed. Admin prompts now show to partners."};
inline constexpr HelperAction kRemoveHelperAction{"--uninstall-helper", "The helper is removed."};

// The dot colour and text of the state line.
ColouredText helper_state_line(helper::HelperState state);

// "Install helper (asks for admin once)" while nothing is installed, else "Update / restart helper".
std::string_view install_button_label(helper::HelperState state);

// No action starts while one is reported as running.
bool install_button_enabled(bool busy);
// Only an installed helper can be removed.
bool remove_button_enabled(helper::HelperState state, bool busy);

// A running helper that turned this executable away is another build.
bool version_warning_shown(helper::HelperState state, bool agent_refused);

// Below the buttons: "Waiting for Windows…" in orange while busy, else the last outcome in
// grey; none when there is nothing to show.
std::optional<ColouredText> helper_outcome_line(bool busy, const std::string& message);

}  // namespace tavro::ui
