#pragma once
// The system folder: root's own place for the service registry, the console record, the
// desktop agent's sockets and the log of the root-only modes.
#include <filesystem>

namespace tavro::os {

// Moves the system folder (tests point it at a folder of their own); elevation and the
// service manager hand it on to the processes they start.
inline constexpr const char* kSystemFolderVariable = "TAVRO_SYSTEM_FOLDER";
inline constexpr const char* kDefaultSystemFolder = "/var/lib/tavro";

// The variable's value when it is set and not empty, else the default.
std::filesystem::path system_folder();

}  // namespace tavro::os
