#include "os/service_record.h"

#include <algorithm>
#include <charconv>

namespace tavro::os {
namespace {

constexpr std::size_t kMaxServiceNameBytes = 64;

bool one_line(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

template <class Number>
std::optional<Number> parse_number(std::string_view text) {
  Number value{};
  auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool valid_service_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxServiceNameBytes) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

bool valid_service_definition(const ServiceDefinition& definition) {
  if (!valid_service_name(definition.name) || definition.command.empty() || definition.command[0].empty()) return false;
  if (!one_line(definition.display_name) || !one_line(definition.description)) return false;
  return std::all_of(definition.command.begin(), definition.command.end(), one_line);
}

std::string format_service_record(const ServiceRecord& record) {
  const ServiceDefinition& definition = record.definition;
  std::string text = "name=" + definition.name + "\n";
  text += "display-name=" + definition.display_name + "\n";
  text += "description=" + definition.description + "\n";
  text += std::string("start=") + (definition.automatic_start ? "auto" : "demand") + "\n";
  for (const auto& argument : definition.command) text += "arg=" + argument + "\n";
  text += "pid=" + std::to_string(record.pid) + "\n";
  text += "start-time=" + std::to_string(record.start_time) + "\n";
  text += "state=" + std::to_string(static_cast<std::uint32_t>(record.reported)) + "\n";
  return text;
}

std::optional<ServiceRecord> parse_service_record(std::string_view text) {
  ServiceRecord record;
  bool seen_name = false, seen_start = false, seen_pid = false, seen_start_time = false, seen_state = false;
  while (!text.empty()) {
    auto end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // a cut record
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view key = line.substr(0, equals);
    std::string_view value = line.substr(equals + 1);
    if (key == "name") {
      record.definition.name = value;
      seen_name = true;
    } else if (key == "display-name") {
      record.definition.display_name = value;
    } else if (key == "description") {
      record.definition.description = value;
    } else if (key == "start") {
      if (value != "auto" && value != "demand") return std::nullopt;
      record.definition.automatic_start = value == "auto";
      seen_start = true;
    } else if (key == "arg") {
      record.definition.command.emplace_back(value);
    } else if (key == "pid") {
      auto pid = parse_number<pid_t>(value);
      if (!pid || *pid < 0) return std::nullopt;
      record.pid = *pid;
      seen_pid = true;
    } else if (key == "start-time") {
      auto start_time = parse_number<std::uint64_t>(value);
      if (!start_time) return std::nullopt;
      record.start_time = *start_time;
      seen_start_time = true;
    } else if (key == "state") {
      auto state = parse_number<std::uint32_t>(value);
      if (!state || *state < 1 || *state > 4) return std::nullopt;
      record.reported = static_cast<ServiceState>(*state);
      seen_state = true;
    } else {
      return std::nullopt;
    }
  }
  if (!seen_name || !seen_start || !seen_pid || !seen_start_time || !seen_state) return std::nullopt;
  if (!valid_service_definition(record.definition)) return std::nullopt;
  return record;
}

}  // namespace tavro::os
