#pragma once
// One service of the service registry as its record file holds it: the definition written
// when the service is made, and what its last start left (process, start time, the state
// the service last reported).
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::os {

// The values the Windows service manager uses for these states.
enum class ServiceState : std::uint32_t { Stopped = 1, StartPending = 2, StopPending = 3, Running = 4 };

struct ServiceDefinition {
  std::string name;
  std::string display_name;
  std::string description;
  std::vector<std::string> command;  // the program's path first
  bool automatic_start = true;
  friend bool operator==(const ServiceDefinition&, const ServiceDefinition&) = default;
};

struct ServiceRecord {
  ServiceDefinition definition;
  pid_t pid = 0;                 // 0: never started
  std::uint64_t start_time = 0;  // of that process, in clock ticks after boot
  ServiceState reported = ServiceState::Stopped;
  friend bool operator==(const ServiceRecord&, const ServiceRecord&) = default;
};

// A service name is also a file name: letters, digits, '-' and '_', 1 to 64 of them.
bool valid_service_name(std::string_view name);

// Every text of the definition fits one line of the record: no control characters.
bool valid_service_definition(const ServiceDefinition& definition);

std::string format_service_record(const ServiceRecord& record);

// None for a text that is not a whole, valid record.
std::optional<ServiceRecord> parse_service_record(std::string_view text);

}  // namespace tavro::os
