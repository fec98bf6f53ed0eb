#include "os/append_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/files.h"

namespace tavro::os {
namespace {

constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

bool writable_for(int fd, const FileOwner& owner) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_uid == ::geteuid() || info.st_uid == owner.uid);
}

}  // namespace

int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

void write_whole(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

int open_for_append(const std::filesystem::path& path, const FileOwner& owner, const OpenCall& open_call) {
  bool created = false;
  int fd = open_call(path.c_str(), kAppendFlags, 0);
  if (fd < 0 && errno == ENOENT) {
    fd = open_call(path.c_str(), kAppendFlags | O_CREAT | O_EXCL, 0600);
    created = fd >= 0;
    // Made by another process in between: open that one, again without O_CREAT.
    if (fd < 0 && errno == EEXIST) fd = open_call(path.c_str(), kAppendFlags, 0);
  }
  if (fd < 0) return -1;
  if (!writable_for(fd, owner)) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  // A file the run made for its user stays theirs; should that fail, the line still goes in.
  if (created) (void)give_to(fd, owner);
  return fd;
}

}  // namespace tavro::os
