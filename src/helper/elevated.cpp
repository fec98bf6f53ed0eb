#include "helper/elevated.h"

#include "helper/constants.h"
#include "helper/root_log.h"
#include "os/admin.h"
#include "os/elevation.h"
#include "os/process.h"

namespace tavro::helper {

std::optional<std::string> relaunch_as_admin(const std::vector<std::string>& arguments) {
  auto own_path = os::own_executable_path();
  if (!own_path) return own_path.error();
  auto child = os::start_elevated(*own_path, arguments);
  if (!child) return kElevationDeclined;
  if (os::elevation_declined(child->wait())) return kElevationDeclined;
  return std::nullopt;
}

ElevationRoute elevation_route(bool is_admin) { return is_admin ? ElevationRoute::Direct : ElevationRoute::Prompt; }

std::optional<std::string> run_elevated_program(const std::filesystem::path& program, const std::string& helper_switch,
                                                ElevationRoute route, std::chrono::milliseconds wait) {
  auto child = route == ElevationRoute::Direct ? os::start_process(program, {helper_switch})
                                               : os::start_elevated(program, {helper_switch});
  if (!child) return route == ElevationRoute::Direct ? child.error() : kElevationDeclined;
  std::optional<os::ExitCode> code = child->wait_for(wait);
  if (code && *code == 0) return std::nullopt;
  if (route == ElevationRoute::Prompt && code && os::elevation_declined(*code)) return kElevationDeclined;
  // The elevated run logs in the root-only modes' folder.
  return "The helper setup failed. See TAVRO-log.txt in " + root_log_folder().string() + ".";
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
  status->with([&](HelperStatus& value) { value = HelperStatus{.busy = false, .message = error.value_or(success_text)}; });
}

}  // namespace tavro::helper
