#pragma once
// The helper service's state as the window sees it, and the opening of the service for it.
#include <expected>
#include <optional>
#include <string>

#include "os/service_manager.h"

namespace tavro::helper {

// The helper service as the user interface sees it.
enum class HelperState { NotInstalled, Installed, Running, Unknown };

// The open helper service; none when there is no such service; an error text when the
// service list or the service could not be opened.
std::expected<std::optional<os::ServiceHandle>, std::string> open_helper_service(os::ServiceAccess access);

// The text for a service list that could not be opened ("... (error 5)"). For an action
// (full access) a folder that someone else than root could change is logged with its reason.
std::string service_list_error(const os::RegistryRefusal& refusal, os::ServiceAccess access);

HelperState helper_service_state();

}  // namespace tavro::helper
