#include "base/log.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

#include "os/append_file.h"
#include "os/invoking_user.h"
#include "os/message_box.h"
#include "os/temp_folder.h"
#include "os/user_file_rights.h"

namespace tavro {
namespace {

// The folder a root-only mode chose; none while the log lives in the temporary folder.
struct ChosenFolder {
  std::mutex mutex;
  std::optional<std::filesystem::path> folder;
  bool copy_to_temporary_folder = false;
};

// Never destroyed: threads may still log while the process exits.
ChosenFolder& chosen_folder() {
  static ChosenFolder* chosen = new ChosenFolder;
  return *chosen;
}

struct LogFolders {
  std::optional<std::filesystem::path> chosen;
  bool temporary = true;  // the log in the temporary folder gets the line too
};

LogFolders log_folders() {
  ChosenFolder& chosen = chosen_folder();
  std::lock_guard lock(chosen.mutex);
  return {chosen.folder, !chosen.folder || chosen.copy_to_temporary_folder};
}

void append_line(int fd, std::string_view message) {
  if (fd < 0) return;
  os::write_whole(fd, format_log_line(seconds_since_1970(std::chrono::system_clock::now()), message));
  ::close(fd);
}

}  // namespace

std::filesystem::path log_path() {
  auto folder = log_folders().chosen;
  return (folder ? *folder : os::temp_folder()) / kLogFileName;
}

void use_log_folder(const std::filesystem::path& folder, bool copy_to_temporary_folder) {
  ChosenFolder& chosen = chosen_folder();
  std::lock_guard lock(chosen.mutex);
  chosen.folder = folder;
  chosen.copy_to_temporary_folder = copy_to_temporary_folder;
}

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
  os::write_whole(STDERR_FILENO, echo);

  LogFolders folders = log_folders();
  if (folders.chosen) append_line(os::open_for_append(*folders.chosen / kLogFileName, os::process_owner()), message);
  // In the user's temporary folder (their TMPDIR) a new log is the user's, also when an elevated
  // run makes it, and only what the user may write is written.
  if (folders.temporary) {
    os::FileOwner user = os::invoking_user_owner();
    os::UserFileRights rights(user);
    if (os::temp_folder_ready(user)) append_line(os::open_for_append(os::temp_folder() / kLogFileName, user), message);
  }
  errno = saved_errno;
}

void show_error(const std::string& text) {
  log_line(text);
  os::show_error_box("TAVRO", text);
}

}  // namespace tavro
