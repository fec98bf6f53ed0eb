#pragma once
// A run elevated for another user handles that user's files (data folder, protection key, the
// log in their temporary folder) with the user's own rights, not root's. Those paths are the
// user's to choose (a link in their home, their TMPDIR): with root's rights a link there would
// make root read, create or remove files in root's folders.
#include <sys/types.h>

#include <vector>

#include "os/invoking_user.h"

namespace tavro::os {

// While it lives, the calling thread's file accesses are checked as owner's and what it creates
// is owner's; other threads keep their rights (one started meanwhile starts with owner's).
// Nothing changes when owner is the process's own user or the process is not root. Guards may
// nest.
class UserFileRights {
 public:
  explicit UserFileRights(const FileOwner& owner);
  ~UserFileRights();
  UserFileRights(const UserFileRights&) = delete;
  UserFileRights& operator=(const UserFileRights&) = delete;

 private:
  bool changed_ = false;
  uid_t saved_uid_ = 0;
  gid_t saved_gid_ = 0;
  std::vector<gid_t> saved_groups_;
};

}  // namespace tavro::os
