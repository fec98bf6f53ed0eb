#pragma once
// Running this executable with administrator rights: the supervisor's relaunch and the admin
// screens window's helper actions.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/shared.h"
#include "helper/action_status.h"
#include "os/elevation.h"
#include "os/process.h"

namespace tavro::helper {

inline constexpr const char* kElevationDeclined = "Windows didn't give admin rights (the prompt was declined).";
inline constexpr const char* kPkexecMissing = "Couldn't ask for admin rights: pkexec isn't installed.";
inline constexpr const char* kPromptNotShown = "Couldn't ask for admin rights: no polkit agent could show the prompt.";

// Why the rights were not given: the text, and whether no prompt could be shown at all (so the
// user could not have said yes), which the supervisor's box then tells too.
struct RelaunchRefusal {
  std::string text;
  bool prompt_not_shown = false;
  friend bool operator==(const RelaunchRefusal&, const RelaunchRefusal&) = default;
};

// Starts this executable again with administrator rights and the same arguments (those
// after the program path). Waits for the elevated run, because only its end tells a
// declined prompt apart. Returns why when the rights were not given.
std::optional<RelaunchRefusal> relaunch_as_admin(const std::vector<std::string>& arguments);

// A process that has the rights already starts the program itself; any other asks for them.
enum class ElevationRoute { Direct, Prompt };
ElevationRoute elevation_route(bool is_admin);

// The text for a prompt that was never shown: pkexec is missing, or it could not be started
// (as a declined prompt).
std::string unstarted_prompt_text(os::ElevationFailure failure);

// How a started elevated run ended, as the window tells it: the prompt was declined or could
// not be shown, or the run failed (or had not ended in time).
enum class ElevatedRunEnd { Succeeded, Declined, PromptNotShown, Failed };

// From its exit code, none while it still ran after the wait, and what it wrote first.
ElevatedRunEnd elevated_run_end(ElevationRoute route, std::optional<os::ExitCode> code,
                                std::string_view first_error_output = {});

// The window's text for it: none after success. The failure text points at the log the
// elevated run writes its reason to, which is the asking user's own, in log_folder.
std::optional<std::string> elevated_run_text(ElevatedRunEnd end, const std::filesystem::path& log_folder);

// Runs program with the switch as its only argument on the given route and waits for it at
// most wait. Nothing when it ended with 0, else the text the window shows. A missing pkexec
// is logged too.
std::optional<std::string> run_elevated_program(const std::filesystem::path& program, const std::string& helper_switch,
                                                ElevationRoute route, std::chrono::milliseconds wait);

// The same for this executable, on the route its rights choose, waiting up to 120 s.
std::optional<std::string> run_elevated_helper_setup(const std::string& helper_switch);

// The body of the unnamed thread an action button starts.
void helper_action_thread(const std::string& helper_switch, const std::string& success_text,
                          const SharedHelperStatus& status);

}  // namespace tavro::helper
