#include "helper/helper_modes.h"

#include "helper/constants.h"
#include "helper/desktop_agent.h"
#include "helper/install.h"
#include "helper/log_helper.h"
#include "helper/root_log.h"
#include "helper/service.h"

namespace tavro::helper {
namespace {

int exit_on_helper_error(const std::optional<std::string>& error) {
  if (!error) return 0;
  log_helper(*error);
  return 1;
}

}  // namespace

std::optional<HelperMode> helper_mode_from_switch(std::string_view argument) {
  if (argument == kServiceSwitch) return HelperMode::Service;
  if (argument == kDesktopAgentSwitch) return HelperMode::DesktopAgent;
  if (argument == kInstallSwitch) return HelperMode::Install;
  if (argument == kUninstallSwitch) return HelperMode::Uninstall;
  return std::nullopt;
}

int run_helper_mode(HelperMode mode) {
  // An install or a removal is an action a window waits for; its user reads why it failed.
  log_in_root_folder(mode == HelperMode::Install || mode == HelperMode::Uninstall);
  switch (mode) {
    case HelperMode::Service: run_service_dispatcher(); return 0;
    case HelperMode::DesktopAgent: desktop_agent_main(); return 0;
    case HelperMode::Install: return exit_on_helper_error(install_helper());
    case HelperMode::Uninstall: return exit_on_helper_error(uninstall_helper());
  }
  return 0;
}

}  // namespace tavro::helper
