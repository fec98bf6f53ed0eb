#include "ui/screens/admin_screens_window.h"

#include <imgui.h>

#include "base/crash.h"
#include "base/thread.h"
#include "ui/decide/palette.h"
#include "ui/screens/app.h"
#include "ui/screens/relay_window.h"
#include "ui/shell/drawable_text.h"
#include "ui/widgets/widgets.h"

namespace tavro::ui {

using helper::HelperState;

void run_helper_action(const helper::SharedHelperStatus& status, const HelperAction& action, HelperActionBody body) {
  status->with([](helper::HelperStatus& value) { value = helper::HelperStatus{.busy = true, .message = {}}; });
  auto started =
      spawn_detached_thread({}, [status, body, helper_switch = std::string(action.helper_switch),
                                 success = std::string(action.success_text)] { body(helper_switch, success, status); });
  if (!started) fail_invariant("helper action thread");
}

namespace {

// The two buttons, in one row.
void helper_buttons(HelperState state, bool busy, App& app) {
  {
    DisabledScope disabled(!install_button_enabled(busy));
    if (ImGui::Button(std::string(install_button_label(state)).c_str())) {
      run_helper_action(app.helper_status, kInstallHelperAction);
    }
  }
  ImGui::SameLine();
  DisabledScope disabled(!remove_button_enabled(state, busy));
  if (ImGui::Button(std::string(kRemoveHelperLabel).c_str())) run_helper_action(app.helper_status, kRemoveHelperAction);
}

}  // namespace

void admin_screens_window_body(const std::string& message, HelperState state, bool busy, bool agent_refused, App& app) {
  ImFont* small = font(TextStyle::Small);
  wrapped_label(kAdminPromptText, palette::kBodyText);
  space(4);
  wrapped_label(kAdminHelperText, palette::kCaption);
  space(8);
  ColouredText line = helper_state_line(state);
  dot_status_line(line.text, line.colour);
  space(6);
  helper_buttons(state, busy, app);
  if (version_warning_shown(state, agent_refused)) wrapped_label(kHelperVersionWarning, small, palette::kOrange);
  // The message may hold an error text with a path in it.
  if (auto outcome = helper_outcome_line(busy, message)) {
    wrapped_label(drawable_outside_text(outcome->text), small, outcome->colour);
  }
  space(6);
  ImGui::Separator();
  // Each note a label of its own, the toolkit's spacing between them, and room below the last:
  // the small lines stand apart.
  for (std::string_view note : kAdminNotes) wrapped_label(note, small, palette::kCaption);
  space(4);
}

}  // namespace tavro::ui
