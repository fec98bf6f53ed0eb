#include "os/service_manager.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "crypto/bytes.h"
#include "os/detached_process.h"
#include "os/exclusive_lock.h"
#include "os/files.h"
#include "os/process_identity.h"
#include "os/root_owned_path.h"
#include "os/system_folder.h"

namespace tavro::os {
namespace {

constexpr const char* kServicesFolder = "services";
constexpr const char* kRegistryLock = "registry.lock";
constexpr const char* kRecordSuffix = ".service";
constexpr const char* kServicePath = "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

std::filesystem::path record_file(const std::filesystem::path& folder, std::string_view name) {
  return folder / (std::string(name) + kRecordSuffix);
}

std::expected<ServiceRecord, ServiceError> load_record(const std::filesystem::path& path) {
  auto content = read_whole_file(path);
  if (!content) {
    if (content.error() == std::errc::no_such_file_or_directory) return std::unexpected(kErrorServiceDoesNotExist);
    return std::unexpected(service_error_from_errno(content.error().value()));
  }
  auto record = parse_service_record(std::string_view(reinterpret_cast<const char*>(content->data()), content->size()));
  if (!record) return std::unexpected(kErrorFileCorrupt);
  return *record;
}

std::expected<void, ServiceError> save_record(const std::filesystem::path& path, const ServiceRecord& record) {
  std::string text = format_service_record(record);
  auto written = write_file_replacing(path, crypto::as_bytes(text), 0644);
  if (!written) return std::unexpected(service_error_from_errno(written.error().value()));
  return {};
}

// Runs change on the record under the registry lock and saves what it leaves.
std::expected<void, ServiceError> change_record(
    const std::filesystem::path& folder, std::string_view name,
    const std::function<std::expected<void, ServiceError>(ServiceRecord&)>& change) {
  auto lock = ExclusiveLock::acquire(folder / kRegistryLock);
  if (!lock) return std::unexpected(service_error_from_errno(lock.error().value()));
  auto record = load_record(record_file(folder, name));
  if (!record) return std::unexpected(record.error());
  if (auto changed = change(*record); !changed) return changed;
  return save_record(record_file(folder, name), *record);
}

bool started_process_alive(const ServiceRecord& record) {
  return record.pid > 0 && process_alive(record.pid, record.start_time);
}

// What the service last reported while its process lives; stopped once it has ended.
ServiceState current_state(const ServiceRecord& record) {
  return started_process_alive(record) ? record.reported : ServiceState::Stopped;
}

// The service uses the very system folder whose registry started it, resolved and checked.
std::vector<std::string> service_environment(const std::filesystem::path& services_folder) {
  return {kServicePath, std::string(kSystemFolderVariable) + "=" + services_folder.parent_path().string()};
}

}  // namespace

ServiceError service_start_error_from_errno(int error_number) {
  switch (error_number) {
    case ENOENT: return kErrorFileNotFound;
    case EACCES:
    case EPERM: return kErrorAccessDenied;
    case ENOEXEC: return kErrorBadExeFormat;
    default: return kErrorServiceRequestTimeout;
  }
}

ServiceError service_error_from_errno(int error_number) {
  switch (error_number) {
    case EACCES:
    case EPERM:
    case EROFS: return kErrorAccessDenied;
    case ENOENT: return kErrorFileNotFound;
    default: return kErrorGenFailure;
  }
}

std::expected<ServiceManager, RegistryRefusal> ServiceManager::open(ServiceAccess access) {
  if (access == ServiceAccess::Full && ::geteuid() != 0) return std::unexpected(RegistryRefusal{});
  auto folder = access == ServiceAccess::Full ? make_root_owned_path(system_folder() / kServicesFolder)
                                              : resolve_root_owned_path(system_folder() / kServicesFolder);
  if (!folder) return std::unexpected(RegistryRefusal{.error = kErrorAccessDenied, .reason = folder.error()});
  return ServiceManager(*folder, access);
}

std::expected<ServiceHandle, ServiceError> ServiceManager::open_service(std::string_view name,
                                                                        ServiceAccess access) const {
  if (access == ServiceAccess::Full && access_ != ServiceAccess::Full) return std::unexpected(kErrorAccessDenied);
  if (!valid_service_name(name)) return std::unexpected(kErrorServiceDoesNotExist);
  auto record = load_record(record_file(folder_, name));
  if (!record) return std::unexpected(record.error());
  return ServiceHandle(folder_, std::string(name), access);
}

std::expected<ServiceHandle, ServiceError> ServiceManager::create_service(const ServiceDefinition& definition) const {
  if (access_ != ServiceAccess::Full) return std::unexpected(kErrorAccessDenied);
  if (!valid_service_definition(definition)) return std::unexpected(kErrorInvalidParameter);
  auto lock = ExclusiveLock::acquire(folder_ / kRegistryLock);
  if (!lock) return std::unexpected(service_error_from_errno(lock.error().value()));
  std::filesystem::path path = record_file(folder_, definition.name);
  std::error_code ignored;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
    return std::unexpected(kErrorServiceExists);
  }
  if (auto saved = save_record(path, ServiceRecord{.definition = definition}); !saved) {
    return std::unexpected(saved.error());
  }
  return ServiceHandle(folder_, definition.name, ServiceAccess::Full);
}

std::filesystem::path ServiceHandle::record_path() const { return record_file(folder_, name_); }

std::expected<ServiceRecord, ServiceError> ServiceHandle::read_record() const { return load_record(record_path()); }

std::expected<ServiceState, ServiceError> ServiceHandle::query_status() const {
  auto record = read_record();
  if (!record) return std::unexpected(record.error());
  return current_state(*record);
}

std::expected<void, ServiceError> ServiceHandle::start() const {
  if (access_ != ServiceAccess::Full) return std::unexpected(kErrorAccessDenied);
  std::optional<HeldProcess> held;
  auto recorded = change_record(folder_, name_, [&](ServiceRecord& record) -> std::expected<void, ServiceError> {
    // A service that reported stopped may still be on its way out; a new one starts anyway.
    if (current_state(record) != ServiceState::Stopped) return std::unexpected(kErrorServiceAlreadyRunning);
    auto started = HeldProcess::start(record.definition.command, service_environment(folder_));
    if (!started) return std::unexpected(service_start_error_from_errno(started.error()));
    auto stat = read_process_stat(started->pid());
    if (!stat) return std::unexpected(kErrorServiceRequestTimeout);
    record.pid = started->pid();
    record.start_time = stat->start_time;
    record.reported = ServiceState::StartPending;
    held.emplace(std::move(*started));
    return {};
  });
  if (!recorded) return recorded;
  // Recorded first, so the service finds itself in the registry as soon as it runs.
  if (int error = held->release(); error != 0) {
    pid_t failed = held->pid();
    (void)change_record(folder_, name_, [failed](ServiceRecord& record) -> std::expected<void, ServiceError> {
      if (record.pid == failed) record = ServiceRecord{.definition = record.definition};
      return {};
    });
    return std::unexpected(service_start_error_from_errno(error));
  }
  return {};
}

std::expected<void, ServiceError> ServiceHandle::stop() const {
  if (access_ != ServiceAccess::Full) return std::unexpected(kErrorAccessDenied);
  auto record = read_record();
  if (!record) return std::unexpected(record.error());
  if (current_state(*record) == ServiceState::Stopped) return std::unexpected(kErrorServiceNotActive);
  int error = signal_process(record->pid, record->start_time, SIGTERM);
  if (error == ESRCH) return std::unexpected(kErrorServiceNotActive);
  if (error != 0) return std::unexpected(service_error_from_errno(error));
  return {};
}

std::expected<void, ServiceError> ServiceHandle::set_description(const std::string& description) const {
  if (access_ != ServiceAccess::Full) return std::unexpected(kErrorAccessDenied);
  return change_record(folder_, name_, [&](ServiceRecord& record) -> std::expected<void, ServiceError> {
    ServiceDefinition changed = record.definition;
    changed.description = description;
    if (!valid_service_definition(changed)) return std::unexpected(kErrorInvalidParameter);
    record.definition = changed;
    return {};
  });
}

std::expected<void, ServiceError> ServiceHandle::remove() const {
  if (access_ != ServiceAccess::Full) return std::unexpected(kErrorAccessDenied);
  auto lock = ExclusiveLock::acquire(folder_ / kRegistryLock);
  if (!lock) return std::unexpected(service_error_from_errno(lock.error().value()));
  if (::unlink(record_path().c_str()) != 0) {
    return std::unexpected(errno == ENOENT ? kErrorServiceDoesNotExist : service_error_from_errno(errno));
  }
  return {};
}

std::expected<ServiceStatusReporter, ServiceError> ServiceStatusReporter::connect(std::string_view name) {
  auto folder = resolve_root_owned_path(system_folder() / kServicesFolder);
  if (!valid_service_name(name) || !folder) return std::unexpected(kErrorFailedServiceControllerConnect);
  auto record = load_record(record_file(*folder, name));
  auto own = read_process_stat(::getpid());
  if (!record || !own || record->pid != ::getpid() || record->start_time != own->start_time) {
    return std::unexpected(kErrorFailedServiceControllerConnect);
  }
  return ServiceStatusReporter(*folder, std::string(name));
}

void ServiceStatusReporter::report(ServiceState state) const {
  auto own = read_process_stat(::getpid());
  if (!own) return;
  change_record(folder_, name_, [&](ServiceRecord& record) -> std::expected<void, ServiceError> {
    if (record.pid != ::getpid() || record.start_time != own->start_time)
      return std::unexpected(kErrorServiceNotActive);
    record.reported = state;
    return {};
  });
}

}  // namespace tavro::os
