#include "helper/root_log.h"

#include <unistd.h>

#include "base/log.h"
#include "helper/constants.h"
#include "os/root_owned_path.h"
#include "os/system_folder.h"

namespace tavro::helper {

std::filesystem::path root_log_folder() { return os::system_folder() / kRootLogFolder; }

void log_in_root_folder(bool copy_for_asking_user) {
  if (::geteuid() != 0) return;
  auto folder = os::make_root_owned_path(root_log_folder());
  if (folder) use_log_folder(*folder, copy_for_asking_user);
}

}  // namespace tavro::helper
