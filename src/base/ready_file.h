#pragma once

namespace tavro {

// The supervisor names each window process's ready file in this environment variable; the
// window process writes "ok" there once its window shows.
inline constexpr const char* kReadyFileVariable = "FERNLOOK_READY_FILE";

}  // namespace tavro
