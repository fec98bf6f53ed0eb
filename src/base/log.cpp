#include "base/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "os/environment.h"
#include "os/files.h"
#include "os/message_box.h"

namespace tavro {
namespace {

// One write a line, so lines of concurrent writers stay whole as far as the system allows.
void write_whole(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::filesystem::path log_path() { return os::temp_folder() / kLogFileName; }

std::int64_t seconds_since_1970(std::chrono::system_clock::time_point when) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
  return seconds < 0 ? 0 : seconds;
}

std::string format_log_line(std::int64_t seconds, std::string_view message) {
  std::string line = "[" + std::to_string(seconds) + "] ";
  line += message;
  line += '\n';
  return line;
}

void log_line(std::string_view message) {
  int saved_errno = errno;
  std::string echo(message);
  echo += '\n';
  write_whole(STDERR_FILENO, echo);

  int fd = os::open_in_shared_folder(log_path(), O_WRONLY | O_APPEND | O_CREAT);
  if (fd >= 0) {
    write_whole(fd, format_log_line(seconds_since_1970(std::chrono::system_clock::now()), message));
    ::close(fd);
  }
  errno = saved_errno;
}

void show_error(const std::string& text) {
  log_line(text);
  os::show_error_box("TAVRO", text);
}

}  // namespace tavro
