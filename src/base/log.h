#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavro {

inline constexpr const char* kLogFileName = "TAVRO-log.txt";

// Writes the message to standard error and appends it, time-stamped, to the log file.
// Never fails: a line that cannot be written is lost, nothing more.
void log_line(std::string_view message);

// The log file: the temporary folder joined with "TAVRO-log.txt", or the folder chosen by
// use_log_folder. In the temporary folder a new log belongs to the invoking user.
std::filesystem::path log_path();

// From now on the log lives in folder, owned by the process's own user. For the root-only
// modes, which keep their log in a root-owned folder instead of someone's temporary folder;
// called at the start of such a mode. With copy_to_temporary_folder every line also goes to the
// log in the temporary folder, as without a folder of its own: for the modes a window runs and
// waits for, whose user reads the reason of a failure there.
void use_log_folder(const std::filesystem::path& folder, bool copy_to_temporary_folder = false);

// Whole seconds since 1970, 0 for times before it.
std::int64_t seconds_since_1970(std::chrono::system_clock::time_point when);

// One line of the log file: "[seconds] message\n".
std::string format_log_line(std::int64_t seconds, std::string_view message);

// Logs the text, then shows it in an error box captioned "TAVRO"; returns when it is closed.
void show_error(const std::string& text);

}  // namespace tavro
