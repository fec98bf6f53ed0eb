#pragma once
// The temporary folder of the user a run acts for: where the log and the ready files live.
// Each user has a folder of their own, so a log or ready file that root or another user left
// in the shared /tmp never takes a user's place, and an elevated run uses the folder of the
// user who asked for it.
#include <sys/types.h>

#include <filesystem>

#include "os/invoking_user.h"

namespace tavro::os {

// TMPDIR when set and not empty, else user_temp_folder("/tmp", the invoking user's uid).
std::filesystem::path temp_folder();

// The user's own folder in a shared one: "TAVRO-{uid}".
std::filesystem::path user_temp_folder(const std::filesystem::path& shared, uid_t uid);

// Whether files may be made in the temporary folder now. TMPDIR is the user's own choice and
// always counts. The user's folder in /tmp is made when missing (0700, owned by owner when the
// caller holds owner's file rights) and counts only when it is a folder, not a link, owned by
// owner, that no one else may write to.
bool temp_folder_ready(const FileOwner& owner);

// The same checks for a given folder, made when missing.
bool own_folder_ready(const std::filesystem::path& folder, const FileOwner& owner);

}  // namespace tavro::os
