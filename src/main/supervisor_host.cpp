#include "main/supervisor_host.h"

#include <unistd.h>

#include "base/log.h"
#include "helper/elevated.h"
#include "os/admin.h"
#include "os/temp_folder.h"
#include "os/user_file_rights.h"

namespace tavro {

void rotate_log_file(const std::filesystem::path& log_file) {
  std::error_code error;
  auto size = std::filesystem::file_size(log_file, error);
  if (!error && size > kLogRotateAboveBytes) std::filesystem::remove(log_file, error);
}

namespace {

class SystemSupervisorHost final : public SupervisorHost {
 public:
  // The window's log is in the user's temporary folder: rotated with the user's rights.
  void rotate_log() override {
    os::UserFileRights rights(os::invoking_user_owner());
    rotate_log_file(tavro::log_path());
  }
  void log(const std::string& message) override { log_line(message); }
  void show_error(const std::string& text) override { tavro::show_error(text); }
  std::filesystem::path log_path() override { return tavro::log_path(); }
  bool is_admin() override { return os::is_user_admin(); }
  std::optional<helper::RelaunchRefusal> relaunch_as_admin(const std::vector<std::string>& arguments) override {
    return helper::relaunch_as_admin(arguments);
  }
  std::expected<std::filesystem::path, std::string> own_path() override { return os::own_executable_path(); }
  std::filesystem::path ready_file(Renderer renderer) override {
    return ready_file_path(os::temp_folder(), os::current_process_id(), renderer);
  }
  // The ready file is in the user's temporary folder: removed with the user's rights.
  bool delete_file(const std::filesystem::path& path) override {
    os::UserFileRights rights(os::invoking_user_owner());
    return ::unlink(path.c_str()) == 0;
  }
  ChildOutcome run_window_child(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                const std::filesystem::path& ready_file) override {
    auto child = os::start_process(program, arguments, {{kReadyFileVariable, ready_file.string()}});
    if (!child) return StartFailure{child.error()};
    return child->wait();
  }
};

}  // namespace

std::unique_ptr<SupervisorHost> make_system_supervisor_host() { return std::make_unique<SystemSupervisorHost>(); }

}  // namespace tavro
