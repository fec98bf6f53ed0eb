#pragma once
// The user a run acts for. pkexec and sudo run the elevated copy as root, yet the per-user
// things (data folder, protection key, the files made there, the log in the user's temporary
// folder) must stay the asking user's, so that the elevated and the unelevated run of one
// user see the same identity.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tavro::os {

// Who a created file or folder is given to.
struct FileOwner {
  uid_t uid = 0;
  gid_t gid = 0;
  friend bool operator==(const FileOwner&, const FileOwner&) = default;
};

// The process's own effective user and group: new files need no change of owner.
FileOwner process_owner();

struct InvokingUser {
  FileOwner owner;
  // From the user database (not $HOME); none when the entry has no absolute home.
  std::optional<std::filesystem::path> home;
  // True when the process runs as root for this other user.
  bool elevated_for_them = false;
};

// Which other user an elevated run acts for: with effective uid 0, PKEXEC_UID when it is set,
// else SUDO_UID, when it is a plain decimal uid other than 0. None otherwise.
std::optional<uid_t> elevating_user_id(uid_t effective_uid, const std::optional<std::string>& pkexec_uid,
                                       const std::optional<std::string>& sudo_uid);

// The invoking user when elevating_user_id names one found in the user database; else the
// process's own user.
InvokingUser invoking_user();

// invoking_user().owner; asks the user database only when elevated for another user.
FileOwner invoking_user_owner();

}  // namespace tavro::os
