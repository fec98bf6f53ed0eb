#pragma once

#include <cerrno>
#include <system_error>

namespace tavro::os {

// The error of the system call that just failed.
inline std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

}  // namespace tavro::os
