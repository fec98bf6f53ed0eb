#include "helper/elevated.h"

#include "helper/constants.h"
#include "helper/log_helper.h"
#include "os/admin.h"
#include "os/elevation.h"
#include "os/temp_folder.h"

namespace tavro::helper {
namespace {

std::optional<std::string> prompt_run(const std::filesystem::path& program, const std::string& helper_switch,
                                      std::chrono::milliseconds wait) {
  auto child = os::start_elevated(program, {helper_switch});
  if (!child) {
    if (child.error() == os::ElevationFailure::PkexecMissing) {
      log_helper("can't ask for admin rights: pkexec isn't installed");
    }
    return unstarted_prompt_text(child.error());
  }
  std::optional<os::ExitCode> code = child->wait(wait);
  ElevatedRunEnd end = elevated_run_end(ElevationRoute::Prompt, code, child->first_error_output());
  if (end == ElevatedRunEnd::PromptNotShown)
    log_helper("can't ask for admin rights: no polkit agent could show the prompt");
  // The elevated run copies its log lines to the asking user's log in their temporary folder.
  return elevated_run_text(end, os::temp_folder());
}

}  // namespace

std::optional<RelaunchRefusal> relaunch_as_admin(const std::vector<std::string>& arguments) {
  auto own_path = os::own_executable_path();
  if (!own_path) return RelaunchRefusal{own_path.error()};
  auto child = os::start_elevated(*own_path, arguments);
  if (!child) {
    return RelaunchRefusal{unstarted_prompt_text(child.error()), child.error() == os::ElevationFailure::PkexecMissing};
  }
  os::ExitCode code = *child->wait();
  if (os::prompt_not_shown(code, child->first_error_output())) return RelaunchRefusal{kPromptNotShown, true};
  if (os::elevation_declined(code)) return RelaunchRefusal{kElevationDeclined};
  return std::nullopt;
}

ElevationRoute elevation_route(bool is_admin) { return is_admin ? ElevationRoute::Direct : ElevationRoute::Prompt; }

ElevatedRunEnd elevated_run_end(ElevationRoute route, std::optional<os::ExitCode> code,
                                std::string_view first_error_output) {
  if (code && *code == 0) return ElevatedRunEnd::Succeeded;
  if (route == ElevationRoute::Prompt && code) {
    if (os::prompt_not_shown(*code, first_error_output)) return ElevatedRunEnd::PromptNotShown;
    if (os::elevation_declined(*code)) return ElevatedRunEnd::Declined;
  }
  return ElevatedRunEnd::Failed;
}

std::string unstarted_prompt_text(os::ElevationFailure failure) {
  return failure == os::ElevationFailure::PkexecMissing ? kPkexecMissing : kElevationDeclined;
}

std::optional<std::string> elevated_run_text(ElevatedRunEnd end, const std::filesystem::path& log_folder) {
  switch (end) {
    case ElevatedRunEnd::Succeeded: return std::nullopt;
    case ElevatedRunEnd::Declined: return kElevationDeclined;
    case ElevatedRunEnd::PromptNotShown: return kPromptNotShown;
    case ElevatedRunEnd::Failed: break;
  }
  return "The helper setup failed. See TAVRO-log.txt in " + log_folder.string() + ".";
}

std::optional<std::string> run_elevated_program(const std::filesystem::path& program, const std::string& helper_switch,
                                                ElevationRoute route, std::chrono::milliseconds wait) {
  if (route == ElevationRoute::Prompt) return prompt_run(program, helper_switch, wait);
  auto child = os::start_process(program, {helper_switch});
  if (!child) return child.error();
  return elevated_run_text(elevated_run_end(route, child->wait_for(wait)), os::temp_folder());
}

std::optional<std::string> run_elevated_helper_setup(const std::string& helper_switch) {
  auto own_path = os::own_executable_path();
  if (!own_path) return own_path.error();
  return run_elevated_program(*own_path, helper_switch, elevation_route(os::is_user_admin()),
                              std::chrono::duration_cast<std::chrono::milliseconds>(kElevatedActionWait));
}

void helper_action_thread(const std::string& helper_switch, const std::string& success_text,
                          const SharedHelperStatus& status) {
  std::optional<std::string> error = run_elevated_helper_setup(helper_switch);
  status->with(
      [&](HelperStatus& value) { value = HelperStatus{.busy = false, .message = error.value_or(success_text)}; });
}

}  // namespace tavro::helper
