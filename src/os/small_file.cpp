#include "os/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/process.h"

namespace tavro::os {
namespace {

SmallFileRefusal refusal_for_errno(const std::filesystem::path& path, int error_number) {
  // O_NOFOLLOW refuses a link as the last component with ELOOP.
  if (error_number == ELOOP) return {.reason = path.string() + " is a link"};
  return {.missing = error_number == ENOENT, .reason = path.string() + ": " + system_error_text(error_number)};
}

std::expected<SmallFile, SmallFileRefusal> read_opened(int fd, const std::filesystem::path& path,
                                                       std::size_t max_bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(refusal_for_errno(path, errno));
  if (!S_ISREG(info.st_mode)) {
    return std::unexpected(SmallFileRefusal{.reason = path.string() + " is not a regular file"});
  }
  SmallFile file{.content = {}, .owner = info.st_uid, .mode = info.st_mode & 07777};
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(refusal_for_errno(path, errno));
    if (got == 0) return file;
    if (file.content.size() + static_cast<std::size_t>(got) > max_bytes) {
      return std::unexpected(
          SmallFileRefusal{.reason = path.string() + " holds more than " + std::to_string(max_bytes) + " bytes"});
    }
    file.content.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::expected<SmallFile, SmallFileRefusal> read_small_file(const std::filesystem::path& path, std::size_t max_bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(refusal_for_errno(path, errno));
  auto file = read_opened(fd, path, max_bytes);
  ::close(fd);
  return file;
}

}  // namespace tavro::os
