#include "helper/auto_setup.h"

#include "helper/file_digest.h"
#include "helper/install.h"
#include "helper/log_helper.h"
#include "helper/program_folder.h"
#include "os/admin.h"
#include "os/process.h"

namespace tavro::helper {

bool helper_needs_setup(const SetupFacts& facts) {
  if (facts.is_installed_copy) return facts.state == HelperState::NotInstalled || facts.state == HelperState::Installed;
  if (facts.state == HelperState::Unknown) return false;
  if (!facts.own_digest) return true;
  return facts.state != HelperState::Running || facts.installed_digest != facts.own_digest;
}

std::optional<SetupResult> auto_setup_helper_if_admin() {
  if (!os::is_user_admin()) return std::nullopt;
  auto own_path = os::own_executable_path();
  if (!own_path) return std::nullopt;
  std::filesystem::path target = installed_copy_path();
  SetupFacts facts{.is_installed_copy = same_file_path(*own_path, target),
                   .state = helper_service_state(),
                   .own_digest = std::nullopt,
                   .installed_digest = std::nullopt};
  if (!facts.is_installed_copy) {
    facts.own_digest = own_exe_digest_once();
    if (facts.own_digest) facts.installed_digest = file_digest(target);
  }
  if (!helper_needs_setup(facts)) return std::nullopt;
  log_helper("running as admin: setting the helper up by itself");
  return SetupResult{install_helper()};
}

std::string setup_message(const std::optional<SetupResult>& result) {
  if (!result) return "";
  if (!result->error) return "TAVRO was opened as admin, so it set the helper up by itself.";
  return "Couldn't set the helper up by itself: " + *result->error;
}

void helper_setup_thread(const SharedHelperStatus& status) {
  status->with([](HelperStatus& value) { value = HelperStatus{.busy = true, .message = ""}; });
  std::string message = setup_message(auto_setup_helper_if_admin());
  status->with([&](HelperStatus& value) { value = HelperStatus{.busy = false, .message = message}; });
}

}  // namespace tavro::helper
