// The admin screens window's texts and buttons for each helper state and action status, and
// what a button's click leaves in the shared status before and after its thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ui/decide/admin_screens_texts.h"
#include "ui/decide/palette.h"
#include "ui/screens/admin_screens_window.h"

namespace tavro::ui {
namespace {

using helper::HelperState;

TEST(AdminScreens, EachStateHasItsLineAndButtons) {
  struct Case {
    HelperState state;
    bool busy;
    ColouredText line;
    std::string_view first_button;
    bool first_enabled;
    bool remove_enabled;
  };
  const ColouredText absent{"Helper is not installed on this PC", palette::kCaption};
  const ColouredText stopped{"Helper is installed but stopped", 0xE88A10};
  const ColouredText running{"Helper is installed and running", 0x22A04B};
  const ColouredText unknown{"Couldn't check the helper", 0x6B7888};
  const std::vector<Case> cases = {
      {HelperState::NotInstalled, false, absent, "Install helper (asks for admin once)", true, false},
      {HelperState::NotInstalled, true, absent, "Install helper (asks for admin once)", false, false},
      {HelperState::Installed, false, stopped, "Update / restart helper", true, true},
      {HelperState::Installed, true, stopped, "Update / restart helper", false, false},
      {HelperState::Running, false, running, "Update / restart helper", true, true},
      {HelperState::Running, true, running, "Update / restart helper", false, false},
      // The service list could not be asked: an update may mend it, a removal may not.
      {HelperState::Unknown, false, unknown, "Update / restart helper", true, false},
      {HelperState::Unknown, true, unknown, "Update / restart helper", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.text + (c.busy ? " busy" : ""));
    EXPECT_EQ(helper_state_line(c.state), c.line);
    EXPECT_EQ(install_button_label(c.state), c.first_button);
    EXPECT_EQ(install_button_enabled(c.busy), c.first_enabled);
    EXPECT_EQ(remove_button_enabled(c.state, c.busy), c.remove_enabled);
  }
}

TEST(AdminScreens, TheVersionWarningOnlyForARunningHelperThatRefusedUs) {
  struct Case {
    HelperState state;
    bool refused;
    bool shown;
  };
  const std::vector<Case> cases = {
      {HelperState::Running, true, true},    {HelperState::Running, false, false},
      {HelperState::Installed, true, false}, {HelperState::NotInstalled, true, false},
      {HelperState::Unknown, true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(version_warning_shown(c.state, c.refused), c.shown) << int(c.state);
}

TEST(AdminScreens, TheOutcomeLineWaitsWhileBusyElseShowsTheMessageInGrey) {
  struct Case {
    bool busy;
    std::string message;
    std::optional<ColouredText> line;
  };
  const std::vector<Case> cases = {
      {false, "", std::nullopt},
      {true, "", ColouredText{"Waiting for Windows…", 0xE88A10}},
      // A message left from an earlier action gives way to the wait.
      {true, "The helper is removed.", ColouredText{"Waiting for Windows…", 0xE88A10}},
      {false, "The helper is removed.", ColouredText{"The helper is removed.", 0x6B7888}},
      {false, "Windows didn't give admin rights (the prompt was declined).",
       ColouredText{"Windows didn't give admin rights (the prompt was declined).", 0x6B7888}},
  };
  for (const Case& c : cases) EXPECT_EQ(helper_outcome_line(c.busy, c.message), c.line) << c.message;
}

TEST(AdminScreens, TheButtonsRunTheHelperSwitchesWithTheirSuccessTexts) {
  EXPECT_EQ(kInstallHelperAction.helper_switch, "--install-helper");
  EXPECT_EQ(kInstallHelperAction.success_text, "The helper is installed. Admin prompts now show to partners.");
  EXPECT_EQ(kRemoveHelperAction.helper_switch, "--uninstall-helper");
  EXPECT_EQ(kRemoveHelperAction.success_text, "The helper is removed.");
}

// The action thread's stand-in: records what it was given and finishes when released.
struct FakeAction {
  static inline std::atomic<bool> release{false};
  static inline std::atomic<bool> done{false};
  static inline std::string helper_switch;
  static inline std::string success_text;

  static void run(const std::string& helper_switch_given, const std::string& success_given,
                  const helper::SharedHelperStatus& status) {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    helper_switch = helper_switch_given;
    success_text = success_given;
    status->with([&](helper::HelperStatus& value) { value = {.busy = false, .message = success_given}; });
    done = true;
  }
};

TEST(AdminScreens, AClickMarksTheStatusBusyAtOnceAndTheThreadWritesTheOutcome) {
  helper::SharedHelperStatus status = helper::make_helper_status();
  status->with([](helper::HelperStatus& value) { value = {.busy = false, .message = "The helper is removed."}; });
  FakeAction::release = false;
  FakeAction::done = false;
  run_helper_action(status, kInstallHelperAction, FakeAction::run);
  helper::HelperStatus busy = status->snapshot();
  EXPECT_TRUE(busy.busy);
  EXPECT_EQ(busy.message, "");

  FakeAction::release = true;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!FakeAction::done.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(FakeAction::done.load());
  EXPECT_EQ(FakeAction::helper_switch, "--install-helper");
  EXPECT_EQ(FakeAction::success_text, "The helper is installed. Admin prompts now show to partners.");
  helper::HelperStatus after = status->snapshot();
  EXPECT_FALSE(after.busy);
  EXPECT_EQ(after.message, "The helper is installed. Admin prompts now show to partners.");
}

}  // namespace
}  // namespace tavro::ui
