#include "os/console_session.h"

#include <sys/stat.h>

#include <charconv>

#include "os/root_owned_path.h"
#include "os/small_file.h"
#include "os/system_folder.h"

namespace tavro::os {
namespace {

constexpr const char* kConsoleRecordFile = "console";
constexpr std::size_t kMaxRecordBytes = 16384;
// Environments reach a few pages; the kernel's argument limit bounds them.
constexpr std::size_t kMaxEnvironmentBytes = 4 << 20;

// Only a record file that belongs to root and that nobody else may change counts.
std::optional<std::string> read_record_text(const std::filesystem::path& path) {
  auto file = read_small_file(path, kMaxRecordBytes);
  if (!file || file->owner != 0 || (file->mode & (S_IWGRP | S_IWOTH)) != 0) return std::nullopt;
  return std::move(file->content);
}

}  // namespace

std::optional<std::uint32_t> display_session(std::string_view display) {
  if (display.starts_with("unix:")) display.remove_prefix(4);
  if (!display.starts_with(":")) return std::nullopt;
  display.remove_prefix(1);
  std::string_view number = display.substr(0, display.find('.'));
  std::uint32_t session = 0;
  auto [ptr, error] = std::from_chars(number.data(), number.data() + number.size(), session);
  if (number.empty() || error != std::errc() || ptr != number.data() + number.size()) return std::nullopt;
  if (number.size() > 1 && number[0] == '0') return std::nullopt;
  if (session == kNoConsoleSession) return std::nullopt;
  if (number.size() < display.size()) {
    std::string_view screen = display.substr(number.size() + 1);
    unsigned screen_number = 0;
    auto [screen_end, screen_error] = std::from_chars(screen.data(), screen.data() + screen.size(), screen_number);
    if (screen.empty() || screen_error != std::errc() || screen_end != screen.data() + screen.size()) {
      return std::nullopt;
    }
  }
  return session;
}

std::optional<ConsoleRecord> parse_console_record(std::string_view text) {
  ConsoleRecord record;
  bool seen_input = false;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view key = line.substr(0, equals);
    std::string value(line.substr(equals + 1));
    if (key == "display") {
      record.display = value;
    } else if (key == "cookie") {
      record.cookie = value;
    } else if (key == "secure-display") {
      record.secure_display = value;
    } else if (key == "secure-cookie") {
      record.secure_cookie = value;
    } else if (key == "input") {
      if (value != "console" && value != "secure") return std::nullopt;
      record.secure_takes_input = value == "secure";
      seen_input = true;
    } else {
      return std::nullopt;
    }
  }
  if (!display_session(record.display)) return std::nullopt;
  if (!record.secure_display.empty() && !display_session(record.secure_display)) return std::nullopt;
  if (record.secure_takes_input && record.secure_display.empty()) return std::nullopt;
  if (!seen_input) record.secure_takes_input = false;
  return record;
}

std::filesystem::path console_record_path() { return system_folder() / kConsoleRecordFile; }

std::optional<ConsoleRecord> read_console_record() {
  auto folder = resolve_root_owned_path(system_folder());
  if (!folder) return std::nullopt;
  auto text = read_record_text(*folder / kConsoleRecordFile);
  if (!text) return std::nullopt;
  return parse_console_record(*text);
}

std::uint32_t active_console_session() {
  auto record = read_console_record();
  if (!record) return kNoConsoleSession;
  return display_session(record->display).value_or(kNoConsoleSession);
}

std::string input_display(const ConsoleRecord& record) {
  return record.secure_takes_input ? record.secure_display : record.display;
}

std::uint32_t process_session(pid_t pid) {
  auto environment = read_small_file("/proc/" + std::to_string(pid) + "/environ", kMaxEnvironmentBytes);
  if (!environment) return kNoConsoleSession;
  std::string_view rest = environment->content;
  while (!rest.empty()) {
    auto end = rest.find('\0');
    std::string_view entry = rest.substr(0, end);
    if (entry.starts_with("DISPLAY=")) {
      return display_session(entry.substr(8)).value_or(kNoConsoleSession);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return kNoConsoleSession;
}

}  // namespace tavro::os
