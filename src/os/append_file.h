#pragma once
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "os/invoking_user.h"

namespace tavro::os {

// The open(2) that open_for_append uses; tests put a stand-in here to act out kernel rules
// this machine has switched off (fs.protected_regular).
using OpenCall = std::function<int(const char* path, int flags, mode_t mode)>;
int system_open(const char* path, int flags, mode_t mode);

// Opens path for appending in a folder others may write to (a temporary folder). An existing
// file is opened without O_CREAT: with fs.protected_regular the kernel refuses O_CREAT on
// another user's file in a sticky folder, even to root. Only a missing file is created, with
// O_CREAT|O_EXCL and mode 0600, and given to owner. Never follows a link and never blocks (a
// FIFO planted there); anything that is not a regular file owned by the process's user or by
// owner is closed again unwritten. Returns the descriptor, or -1.
int open_for_append(const std::filesystem::path& path, const FileOwner& owner, const OpenCall& open_call = system_open);

// Writes all of text to fd, in one write where the system allows, so that lines of concurrent
// writers stay whole; a failure loses the rest.
void write_whole(int fd, std::string_view text);

}  // namespace tavro::os
