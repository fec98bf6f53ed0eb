#include "os/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "os/files.h"
#include "os/last_error.h"

namespace tavro::os {
namespace {

constexpr std::size_t kCopyChunkBytes = 1 << 20;
constexpr const char* kCopyTag = "new";

bool copy_bytes(int from, int to) {
  std::vector<char> buffer(kCopyChunkBytes);
  for (;;) {
    ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    ssize_t done = 0;
    while (done < got) {
      ssize_t written = ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      done += written;
    }
  }
}

}  // namespace

std::expected<void, std::error_code> copy_file_replacing(const std::filesystem::path& source,
                                                         const std::filesystem::path& target, mode_t mode) {
  int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return std::unexpected(last_error());
  std::filesystem::path temporary = unique_sibling(target, kCopyTag);
  int to = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (to < 0) {
    auto error = last_error();
    ::close(from);
    return std::unexpected(error);
  }
  bool copied = copy_bytes(from, to) && ::fchmod(to, mode) == 0 && ::fsync(to) == 0;
  std::error_code error = copied ? std::error_code() : last_error();
  ::close(from);
  if (::close(to) != 0 && copied) {
    copied = false;
    error = last_error();
  }
  if (copied && ::rename(temporary.c_str(), target.c_str()) != 0) {
    copied = false;
    error = last_error();
  }
  if (!copied) {
    ::unlink(temporary.c_str());
    return std::unexpected(error);
  }
  // The rename itself lasts only once the folder is on disk too.
  int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

void remove_unfinished_copies(const std::filesystem::path& target) { remove_unique_siblings(target, kCopyTag); }

}  // namespace tavro::os
