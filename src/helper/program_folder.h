#pragma once
#include <filesystem>

namespace tavro::helper {

// "TAVRO" in the folder named by ProgramFiles, else in /opt; as given, links and all (root
// resolves it once with os::make_root_owned_path before it puts or deletes anything there).
std::filesystem::path program_dir();

// The helper's copy: "TAVRO.exe" in the program folder.
std::filesystem::path installed_copy_path();

// Both paths resolve (links followed) to the same canonical path; false when either
// cannot be resolved.
bool same_file_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tavro::helper
