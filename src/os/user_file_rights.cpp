#include "os/user_file_rights.h"

#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "os/fail_fast.h"

namespace tavro::os {
namespace {

// The system calls themselves: glibc's setgroups changes every thread's groups, and the
// filesystem ids are per thread already.
std::vector<gid_t> thread_groups() {
  long count = ::syscall(SYS_getgroups, 0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count > 0 && ::syscall(SYS_getgroups, count, groups.data()) != count) fail_fast();
  return groups;
}

void set_thread_groups(const std::vector<gid_t>& groups) {
  if (::syscall(SYS_setgroups, groups.size(), groups.data()) != 0) fail_fast();
}

// setfsuid and setfsgid return the previous id whether or not they change it: asking for an
// id that is never valid reads the current one.
uid_t current_fsuid() { return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))); }
gid_t current_fsgid() { return static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))); }

void set_file_ids(uid_t uid, gid_t gid) {
  ::setfsgid(gid);
  ::setfsuid(uid);
  // Going on with root's rights would do the very thing this guards against.
  if (current_fsgid() != gid || current_fsuid() != uid) fail_fast();
}

}  // namespace

UserFileRights::UserFileRights(const FileOwner& owner) {
  if (owner == process_owner() || ::geteuid() != 0) return;
  saved_uid_ = current_fsuid();
  saved_gid_ = current_fsgid();
  saved_groups_ = thread_groups();
  // Root's groups must not open what the user's own can't.
  set_thread_groups({owner.gid});
  set_file_ids(owner.uid, owner.gid);
  changed_ = true;
}

UserFileRights::~UserFileRights() {
  if (!changed_) return;
  set_file_ids(saved_uid_, saved_gid_);
  set_thread_groups(saved_groups_);
}

}  // namespace tavro::os
