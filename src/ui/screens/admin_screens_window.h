#pragma once
// The admin screens window: what the helper service is for, its state, and the two buttons
// that install, update or remove it through an elevated run of this executable.
#include <string>

#include "helper/action_status.h"
#include "helper/elevated.h"
#include "helper/service_state.h"
#include "ui/decide/admin_screens_texts.h"

namespace tavro::ui {

struct App;

// The window's content for this frame's helper state, copy of the action status and the
// agent's refusal of this executable.
void admin_screens_window_body(const std::string& message, helper::HelperState state, bool busy, bool agent_refused,
                               App& app);

// What an action thread runs: the elevated run, then its outcome written into the status.
using HelperActionBody = void (*)(const std::string& helper_switch, const std::string& success_text,
                                  const helper::SharedHelperStatus& status);

// Marks the status busy with no message, then starts the action's thread and returns at once.
void run_helper_action(const helper::SharedHelperStatus& status, const HelperAction& action,
                       HelperActionBody body = helper::helper_action_thread);

}  // namespace tavro::ui
