#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/ready_file.h"
#include "helper/elevated.h"
#include "main/exit_reason.h"
#include "main/mode.h"

namespace tavro {

inline constexpr std::uintmax_t kLogRotateAboveBytes = 524'288;

// What the supervisor asks of the system; the real one is make_system_supervisor_host().
class SupervisorHost {
 public:
  virtual ~SupervisorHost() = default;
  virtual void rotate_log() = 0;
  virtual void log(const std::string& message) = 0;
  virtual void show_error(const std::string& text) = 0;
  virtual std::filesystem::path log_path() = 0;
  virtual bool is_admin() = 0;
  virtual std::optional<helper::RelaunchRefusal> relaunch_as_admin(const std::vector<std::string>& arguments) = 0;
  virtual std::expected<std::filesystem::path, std::string> own_path() = 0;
  virtual std::filesystem::path ready_file(Renderer renderer) = 0;
  // True when the file existed and is gone now.
  virtual bool delete_file(const std::filesystem::path& path) = 0;
  virtual ChildOutcome run_window_child(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                        const std::filesystem::path& ready_file) = 0;
};

// The supervisor from log rotation to its exit code.
int run_supervisor(const ArgumentList& arguments, SupervisorHost& host);

// "TAVRO-ready-{pid}-{short name}" in the given folder.
std::filesystem::path ready_file_path(const std::filesystem::path& folder, std::uint32_t process_id, Renderer renderer);

}  // namespace tavro
