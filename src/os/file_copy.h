#pragma once
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavro::os {

// Puts a copy of source at target as one step: the bytes go to a new file beside target
// (never through a link, never over an existing file) with the mode, are synced, and the
// new file is renamed over target. A link at target is replaced, never followed; readers
// of target see the old file or the new one, never a part.
std::expected<void, std::error_code> copy_file_replacing(const std::filesystem::path& source,
                                                         const std::filesystem::path& target, mode_t mode);

// Removes the new files beside target that copies cut short left (regular files of the copy's
// own naming only, never a link). The caller makes sure that no copy to target is going on.
void remove_unfinished_copies(const std::filesystem::path& target);

}  // namespace tavro::os
