#pragma once
// The console session and its two desktops. The console record in the system folder names
// the X display of the console (its number is the session number) with its cookie file, the
// secure display (an X server whose cookie only root can read) with its cookie file, and
// which of the two takes input now. A process belongs to the session of the display its
// environment named when it started.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::os {

// No session is attached to the console.
inline constexpr std::uint32_t kNoConsoleSession = 0xFFFFFFFF;

struct ConsoleRecord {
  std::string display;         // ":N", the console's own desktop
  std::string cookie;          // its X authority file
  std::string secure_display;  // empty when there is none
  std::string secure_cookie;
  bool secure_takes_input = false;
  friend bool operator==(const ConsoleRecord&, const ConsoleRecord&) = default;
};

// The session number of a local display name (":5", ":5.0", "unix:5"); none for any other.
std::optional<std::uint32_t> display_session(std::string_view display);

// Lines "display=", "cookie=", "secure-display=", "secure-cookie=", "input=console|secure";
// none unless the display is a local one (and the secure display too, when given) and every
// line is known.
std::optional<ConsoleRecord> parse_console_record(std::string_view text);

// The record file in the system folder.
std::filesystem::path console_record_path();

// Only a record file that belongs to root and that nobody else may change counts.
std::optional<ConsoleRecord> read_console_record();

// The display number of the console, or kNoConsoleSession.
std::uint32_t active_console_session();

// The display of the desktop that takes input now.
std::string input_display(const ConsoleRecord& record);

// The session of a running process: the display named by DISPLAY in the environment it
// was started with; kNoConsoleSession when there is none or it cannot be read.
std::uint32_t process_session(pid_t pid);

}  // namespace tavro::os
