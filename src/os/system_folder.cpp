#include "os/system_folder.h"

#include "os/environment.h"

namespace tavro::os {

std::filesystem::path system_folder() {
  auto moved = env_var(kSystemFolderVariable);
  if (moved && !moved->empty()) return *moved;
  return kDefaultSystemFolder;
}

}  // namespace tavro::os
