#include "helper/agent_desktop.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "helper/constants.h"
#include "helper/log_helper.h"
#include "os/console_session.h"
#include "os/environment.h"
#include "os/files.h"
#include "os/root_owned_path.h"
#include "os/small_file.h"
#include "os/system_folder.h"
#include "platform/input_injection.h"
#include "platform/screen_capture.h"

namespace tavro::helper {
namespace {

// The agent's session, the display it was started on, and the cookie file it merged last.
struct AgentDesktops {
  std::uint32_t session = os::kNoConsoleSession;
  std::string own_display;
  std::filesystem::path merged_cookie_file;
  std::mutex mutex;
  std::string merged_from;  // the two cookie paths the merged file was made of
};

AgentDesktops desktops;

// The cookie files are the console user's: root reads them in their place, so a link, a FIFO
// or an endless file there is refused, with the reason; a missing one is left out, as for a
// display that has none. None after a refusal, which is logged.
std::optional<std::string> read_cookies(const os::ConsoleRecord& record) {
  std::string merged;
  for (const std::string& file : {record.cookie, record.secure_cookie}) {
    if (file.empty()) continue;
    auto cookie = os::read_small_file(file, kMaxCookieFileBytes);
    if (cookie) {
      merged += cookie->content;
    } else if (!cookie.error().missing) {
      log_helper("can't read the console's X cookie: " + cookie.error().reason);
      return std::nullopt;
    }
  }
  return merged;
}

// Keeps the merged file in step with the record's cookie files. A cookie file that cannot be
// trusted ends the agent; its service starts another one.
void refresh_cookies(const os::ConsoleRecord& record) {
  std::string sources = record.cookie + '\n' + record.secure_cookie;
  std::lock_guard lock(desktops.mutex);
  if (desktops.merged_cookie_file.empty() || sources == desktops.merged_from) return;
  auto merged = read_cookies(record);
  // Other threads are serving clients: the process ends at once, as when its service ends it.
  if (!merged) std::_Exit(0);
  if (os::write_file_replacing(desktops.merged_cookie_file, crypto::as_bytes(*merged), 0600)) {
    desktops.merged_from = sources;
  }
}

// The display taking input; the agent's own display while the record is about another session.
std::string switch_to_input_desktop() {
  auto record = os::read_console_record();
  if (!record || os::display_session(record->display) != desktops.session) return desktops.own_display;
  refresh_cookies(*record);
  return os::input_display(*record);
}

}  // namespace

bool prepare_agent_desktops(std::uint32_t session) {
  desktops.session = session;
  desktops.own_display = os::env_var("DISPLAY").value_or("");
  auto folder = os::make_root_owned_path(os::system_folder() / kAgentFolder, 0700);
  if (!folder) return true;
  std::filesystem::path merged_file = *folder / ("xauthority-" + std::to_string(session));
  auto record = os::read_console_record();
  if (!record || os::display_session(record->display) != session) return true;
  auto merged = read_cookies(*record);
  if (!merged) return false;
  if (!os::write_file_replacing(merged_file, crypto::as_bytes(*merged), 0600)) return true;
  desktops.merged_from = record->cookie + '\n' + record->secure_cookie;
  desktops.merged_cookie_file = merged_file;
  ::setenv("XAUTHORITY", merged_file.c_str(), 1);
  return true;
}

std::optional<platform::RgbFrame> capture_input_desktop(std::uint32_t max_width, std::uint32_t max_height) {
  return platform::capture_primary_screen(max_width, max_height, switch_to_input_desktop());
}

void inject_on_input_desktop(const platform::InputEvent& event) {
  platform::inject_input_event(event, switch_to_input_desktop());
}

}  // namespace tavro::helper
