#include "helper/elevated.h"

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

}  // namespace tavro::helper
