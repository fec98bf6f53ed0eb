#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavro::os {

// An exit code in the form the supervisor reads: a plain code, or a Windows-style
// status code for a process that crashed.
using ExitCode = std::uint32_t;

inline constexpr ExitCode kStatusAccessViolation = 0xC0000005;     // SIGSEGV, SIGBUS
inline constexpr ExitCode kStatusDllNotFound = 0xC0000135;         // exit 127: the loader could not start it
inline constexpr ExitCode kStatusStackBufferOverrun = 0xC0000409;  // SIGABRT (fail-fast)
// Other signals land in the customer range (bit 29 set), so they never collide with a system status.
inline constexpr ExitCode kSignalStatusBase = 0xE0000000;

// Maps a waitpid status to the exit code the supervisor words.
ExitCode exit_code_from_wait_status(int wait_status);

// The system's text for an errno value.
std::string system_error_text(int error_number);

std::expected<std::filesystem::path, std::string> own_executable_path();
std::uint32_t current_process_id();

// The kernel ends this process as soon as the thread that started it ends, however it ends.
// Given the process that started it, a parent that ended before this was set up (the process
// was handed to another) ends it at once as well: the kernel would never send the signal.
void end_with_parent(std::optional<pid_t> started_by = std::nullopt);

// A started child process. Waiting reaps it; a child never waited for is left running.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  ExitCode wait();
  // None when the child is still running after the timeout.
  std::optional<ExitCode> wait_for(std::chrono::milliseconds timeout);

 private:
  pid_t pid_;
};

struct EnvSetting {
  std::string name;
  std::string value;
};

// Starts program with argv[0] = program and the given arguments, with this process's
// environment plus the given settings. Only standard input, output and error are inherited;
// error_output, when given, is the child's standard error instead of this process's.
// search_path looks the program up in PATH when it holds no slash.
std::expected<ChildProcess, std::string> start_process(const std::filesystem::path& program,
                                                       const std::vector<std::string>& arguments,
                                                       const std::vector<EnvSetting>& extra_env = {},
                                                       bool search_path = false,
                                                       std::optional<int> error_output = std::nullopt);

}  // namespace tavro::os
