#pragma once
#include <filesystem>
#include <memory>

#include "main/supervisor.h"

namespace tavro {

// Deletes the log file when it is larger than kLogRotateAboveBytes; every failure is ignored.
void rotate_log_file(const std::filesystem::path& log_file);

std::unique_ptr<SupervisorHost> make_system_supervisor_host();

}  // namespace tavro
