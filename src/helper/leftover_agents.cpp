#include "helper/leftover_agents.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "helper/constants.h"
#include "helper/log_helper.h"
#include "os/exclusive_lock.h"
#include "os/process_identity.h"
#include "os/root_owned_path.h"
#include "os/system_folder.h"

namespace tavro::helper {
namespace {

bool is_pipe_lock(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  return name.starts_with(kPipePrefix) && name.ends_with(kPipeLockSuffix);
}

void end_holders(const std::filesystem::path& lock) {
  for (pid_t pid : os::lock_holders(lock)) {
    if (pid == ::getpid()) continue;
    int pidfd = os::open_process_descriptor(pid);
    if (pidfd < 0) continue;
    // Asked again with the descriptor open, so the process signalled is the one that holds
    // the lock, not a later one that got its id.
    auto holders = os::lock_holders(lock);
    if (std::find(holders.begin(), holders.end(), pid) != holders.end()) {
      bool ended = os::kill_process_and_wait(pidfd, kLeftoverAgentEndWait);
      log_helper((ended ? "ended a desktop agent that outlived its service (process "
                        : "couldn't end a desktop agent that outlived its service (process ") +
                 std::to_string(pid) + ")");
    }
    ::close(pidfd);
  }
}

}  // namespace

void end_desktop_agents() {
  auto folder = os::resolve_root_owned_path(os::system_folder() / kPipeFolder);
  std::error_code error;
  if (!folder || !std::filesystem::is_directory(*folder, error)) return;
  for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
    if (is_pipe_lock(entry.path())) end_holders(entry.path());
  }
}

}  // namespace tavro::helper
