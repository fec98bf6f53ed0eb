#include "helper/install.h"

#include <unistd.h>

#include <cerrno>
#include <thread>

#include "helper/constants.h"
#include "helper/leftover_agents.h"
#include "helper/log_helper.h"
#include "helper/program_folder.h"
#include "helper/service_state.h"
#include "os/exclusive_lock.h"
#include "os/file_copy.h"
#include "os/process.h"
#include "os/root_owned_path.h"
#include "os/system_folder.h"

namespace tavro::helper {
namespace {

using Clock = std::chrono::steady_clock;

std::string error_number_text(const char* what, os::ServiceError error) {
  return std::string(what) + " (error " + std::to_string(error) + ")";
}

// Opens the helper service with full access while this process holds the install lock;
// the lock goes with the result.
struct LockedService {
  os::ExclusiveLock lock;
  std::optional<os::ServiceHandle> service;
};

std::expected<LockedService, std::string> open_locked() {
  // Opened once before the lock, so a user without the rights gets the service list's text.
  auto first = open_helper_service(os::ServiceAccess::Full);
  if (!first) return std::unexpected(first.error());
  auto folder = os::make_root_owned_path(os::system_folder());
  std::filesystem::path lock_path = folder.value_or(os::system_folder()) / kInstallLockFile;
  if (!folder) return std::unexpected("can't lock " + lock_path.string() + ": " + folder.error());
  auto lock = os::ExclusiveLock::acquire(lock_path);
  if (!lock) return std::unexpected("can't lock " + lock_path.string() + ": " + lock.error().message());
  // Another install or removal may have changed the service while this one waited.
  auto service = open_helper_service(os::ServiceAccess::Full);
  if (!service) return std::unexpected(service.error());
  return LockedService{std::move(*lock), std::move(*service)};
}

std::expected<os::ServiceHandle, std::string> create_helper_service(const std::filesystem::path& target) {
  auto manager = os::ServiceManager::open(os::ServiceAccess::Full);
  if (!manager) return std::unexpected(service_list_error(manager.error(), os::ServiceAccess::Full));
  os::ServiceDefinition definition{.name = kServiceName,
                                   .display_name = kServiceDisplayName,
                                   .description = "",
                                   .command = {target.string(), kServiceSwitch},
                                   .automatic_start = true};
  auto service = manager->create_service(definition);
  if (!service) return std::unexpected(error_number_text("can't add the service", service.error()));
  (void)service->set_description(kServiceDescription);
  return std::move(*service);
}

// The copy a removal deletes, resolved once; none when this is the copy itself, which stays.
// A copy in a program folder that someone else than root could change is never deleted there,
// and the removal then fails before it changes anything.
std::expected<std::optional<std::filesystem::path>, std::string> copy_to_remove() {
  auto own_path = os::own_executable_path();
  std::filesystem::path target = installed_copy_path();
  if (same_file_path(own_path.value_or(""), target)) return std::nullopt;
  auto folder = os::resolve_root_owned_path(program_dir());
  if (folder) return *folder / kInstalledCopyName;
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(target, error))) return std::nullopt;
  return std::unexpected("can't remove " + target.string() + ": " + folder.error());
}

}  // namespace

bool stop_service_and_wait(const os::ServiceHandle& service) {
  (void)service.stop();
  const auto asked = Clock::now();
  bool stopped = false;
  for (;;) {
    auto state = service.query_status();
    if (state && *state == os::ServiceState::Stopped) {
      stopped = true;
      break;
    }
    if (std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - asked) >= kStopWaitSeconds) break;
    std::this_thread::sleep_for(kStopPollInterval);
  }
  std::this_thread::sleep_for(kStopSettle);
  return stopped;
}

std::optional<std::string> install_helper() {
  auto own_path = os::own_executable_path();
  if (!own_path) return own_path.error();
  auto locked = open_locked();
  if (!locked) return locked.error();
  bool stopped = !locked->service || stop_service_and_wait(*locked->service);

  // From here on only the resolved folder: the copy, the service's command line and the log.
  auto folder = os::make_root_owned_path(program_dir());
  if (!folder) return "can't make " + program_dir().string() + ": " + folder.error();
  std::filesystem::path target = *folder / kInstalledCopyName;
  // An install cut short left its new file beside the copy; the install lock keeps out any other.
  os::remove_unfinished_copies(target);
  if (!same_file_path(*own_path, target)) {
    // A service still running keeps the old copy in use.
    if (!stopped) return "can't copy TAVRO to " + target.string() + ": " + os::system_error_text(ETXTBSY);
    auto copied = os::copy_file_replacing("/proc/self/exe", target, 0755);
    if (!copied) return "can't copy TAVRO to " + target.string() + ": " + copied.error().message();
  } else if (!stopped) {
    return error_number_text("can't start the service", os::kErrorServiceRequestTimeout);
  }

  std::optional<os::ServiceHandle> service = std::move(locked->service);
  if (!service) {
    auto created = create_helper_service(target);
    if (!created) return created.error();
    service.emplace(std::move(*created));
  }
  auto started = service->start();
  if (!started && started.error() != os::kErrorServiceAlreadyRunning) {
    return error_number_text("can't start the service", started.error());
  }
  log_helper("installed and started, running " + target.string());
  return std::nullopt;
}

std::optional<std::string> uninstall_helper() {
  auto locked = open_locked();
  if (!locked) return locked.error();
  auto copy = copy_to_remove();
  if (!copy) return copy.error();
  if (locked->service) {
    if (!stop_service_and_wait(*locked->service)) {
      return error_number_text("can't remove the service", os::kErrorServiceRequestTimeout);
    }
    if (auto removed = locked->service->remove(); !removed) {
      return error_number_text("can't remove the service", removed.error());
    }
  }
  // No agent outlives the removal, an agent left by a service that was killed included.
  end_desktop_agents();
  if (*copy) {
    if (::unlink((*copy)->c_str()) != 0 && errno != ENOENT) {
      return "can't remove " + installed_copy_path().string() + ": " + os::system_error_text(errno);
    }
    os::remove_unfinished_copies(**copy);
    ::rmdir((*copy)->parent_path().c_str());
  }
  log_helper("removed");
  return std::nullopt;
}

}  // namespace tavro::helper
