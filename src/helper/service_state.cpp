#include "helper/service_state.h"

#include "helper/constants.h"
#include "helper/log_helper.h"

namespace tavro::helper {

std::string service_list_error(const os::RegistryRefusal& refusal, os::ServiceAccess access) {
  // The state the window asks for every frame logs nothing.
  if (access == os::ServiceAccess::Full && !refusal.reason.empty()) {
    log_helper("can't use the service list: " + refusal.reason);
  }
  return "can't open the service list (error " + std::to_string(refusal.error) + ")";
}

std::expected<std::optional<os::ServiceHandle>, std::string> open_helper_service(os::ServiceAccess access) {
  auto manager = os::ServiceManager::open(access);
  if (!manager) return std::unexpected(service_list_error(manager.error(), access));
  auto service = manager->open_service(kServiceName, access);
  if (service) return std::optional<os::ServiceHandle>(std::move(*service));
  if (service.error() == os::kErrorServiceDoesNotExist) return std::optional<os::ServiceHandle>();
  return std::unexpected("error " + std::to_string(service.error()));
}

HelperState helper_service_state() {
  auto service = open_helper_service(os::ServiceAccess::Query);
  if (!service) return HelperState::Unknown;
  if (!*service) return HelperState::NotInstalled;
  auto state = (*service)->query_status();
  return state && *state == os::ServiceState::Running ? HelperState::Running : HelperState::Installed;
}

}  // namespace tavro::helper
