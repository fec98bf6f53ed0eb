#pragma once
// The system folder: root's own place for the service registry, the console record, the
// desktop agent's sockets and the log of the root-only modes.
#include <filesystem>

namespace tavro::os {

// Moves the system folder (tests point it at a folder of their own); the service manager hands
// it on, resolved, to the services it starts. Root's own setting: an elevated run never takes
// it from the asking user.
inline constexpr const char* kSystemFolderVariable = "TAVRO_SYSTEM_FOLDER";
inline constexpr const char* kDefaultSystemFolder = "/var/lib/tavro";

// The variable's value when it is set and not empty, else the default; as given, links and all
// (resolve_root_owned_path resolves it for use).
std::filesystem::path system_folder();

}  // namespace tavro::os
