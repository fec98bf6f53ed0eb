#pragma once
// The root-only modes (service, desktop agent, install and removal) keep their log in a
// folder of the system folder that belongs to root, not in a shared temporary folder.
#include <filesystem>

namespace tavro::helper {

std::filesystem::path root_log_folder();

// Called once at the start of a root-only mode, before any thread starts. Without root
// rights the log stays where it is. With copy_for_asking_user the lines also go to the log in
// the temporary folder: the asking user's, whose window points there when the run fails.
void log_in_root_folder(bool copy_for_asking_user = false);

}  // namespace tavro::helper
