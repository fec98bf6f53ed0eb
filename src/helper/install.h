#pragma once
// Installing, updating and removing the helper service and its copy in the program folder.
#include <optional>
#include <string>

#include "os/service_manager.h"

namespace tavro::helper {

// Asks the service to stop and waits until it reports stopped, at most 15 whole seconds,
// then half a second more. True when it stopped.
bool stop_service_and_wait(const os::ServiceHandle& service);

// Each returns nothing on success, else the error text. Installs and removals never run at
// the same time: each holds the install lock throughout.
std::optional<std::string> install_helper();
std::optional<std::string> uninstall_helper();

}  // namespace tavro::helper
