#pragma once
// The service manager: a registry of services in the system folder, one record file a
// service. Starting runs the recorded command apart from the starter; the state is what the
// service last reported while the process that was started is alive (a zombie has ended);
// stopping sends SIGTERM to exactly that process. Failures are the Windows error numbers
// that the helper's texts show.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "os/service_record.h"

namespace tavro::os {

using ServiceError = std::uint32_t;

inline constexpr ServiceError kErrorFileNotFound = 2;
inline constexpr ServiceError kErrorAccessDenied = 5;
inline constexpr ServiceError kErrorGenFailure = 31;
inline constexpr ServiceError kErrorInvalidParameter = 87;
inline constexpr ServiceError kErrorBadExeFormat = 193;
inline constexpr ServiceError kErrorServiceRequestTimeout = 1053;
inline constexpr ServiceError kErrorServiceAlreadyRunning = 1056;
inline constexpr ServiceError kErrorServiceDoesNotExist = 1060;
inline constexpr ServiceError kErrorServiceNotActive = 1062;
inline constexpr ServiceError kErrorFailedServiceControllerConnect = 1063;
inline constexpr ServiceError kErrorServiceExists = 1073;
inline constexpr ServiceError kErrorFileCorrupt = 1392;

// Query reads; Full also creates, starts, stops and removes, and needs root.
enum class ServiceAccess { Query, Full };

// The error number of a failed system call in the registry.
ServiceError service_error_from_errno(int error_number);
// The error number of a service program that could not be started.
ServiceError service_start_error_from_errno(int error_number);

class ServiceHandle;

// Why the registry could not be opened: the error number that the texts show and, for a
// folder on its way that someone else than root could change, which one and what is wrong.
struct RegistryRefusal {
  ServiceError error = kErrorAccessDenied;
  std::string reason;  // empty unless it is about a folder
};

class ServiceManager {
 public:
  // The registry in the system folder. Fails with 5 when Full access is asked for without
  // root rights, or when the registry's folder could be changed by someone else than root.
  static std::expected<ServiceManager, RegistryRefusal> open(ServiceAccess access);

  // 1060 when there is no such service.
  std::expected<ServiceHandle, ServiceError> open_service(std::string_view name, ServiceAccess access) const;
  // 1073 when it exists already; 87 for a definition that cannot be recorded.
  std::expected<ServiceHandle, ServiceError> create_service(const ServiceDefinition& definition) const;

 private:
  ServiceManager(std::filesystem::path folder, ServiceAccess access) : folder_(std::move(folder)), access_(access) {}
  friend class ServiceHandle;

  std::filesystem::path folder_;
  ServiceAccess access_;
};

class ServiceHandle {
 public:
  const std::string& name() const { return name_; }

  std::expected<ServiceState, ServiceError> query_status() const;
  std::expected<ServiceRecord, ServiceError> read_record() const;
  // 1056 unless the service is stopped.
  std::expected<void, ServiceError> start() const;
  // The stop request; 1062 when the service is not running.
  std::expected<void, ServiceError> stop() const;
  std::expected<void, ServiceError> set_description(const std::string& description) const;
  std::expected<void, ServiceError> remove() const;

 private:
  ServiceHandle(std::filesystem::path folder, std::string name, ServiceAccess access)
      : folder_(std::move(folder)), name_(std::move(name)), access_(access) {}
  friend class ServiceManager;

  std::filesystem::path record_path() const;

  std::filesystem::path folder_;
  std::string name_;
  ServiceAccess access_;
};

// The service process's own link to the registry, the stand-in for the service dispatcher.
class ServiceStatusReporter {
 public:
  // 1063 unless the registry started this very process as the named service.
  static std::expected<ServiceStatusReporter, ServiceError> connect(std::string_view name);

  // Records the state as this service's report; a record that names another process is
  // left alone.
  void report(ServiceState state) const;

 private:
  ServiceStatusReporter(std::filesystem::path folder, std::string name)
      : folder_(std::move(folder)), name_(std::move(name)) {}

  std::filesystem::path folder_;
  std::string name_;
};

}  // namespace tavro::os
