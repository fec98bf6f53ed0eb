#include "relay/state_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/text.h"
#include "os/files.h"
#include "os/small_file.h"
#include "os/user_file_rights.h"
#include "relay/constants.h"

namespace tavro::relay {

// The one place that names whose protection the relay files get: the user the window acts for.
const os::UserProtection& relay_user_protection() {
  static const os::UserProtection protection = os::current_user_protection();
  return protection;
}

std::optional<std::string> read_protected_file(const StateFolder& state, std::string_view name) {
  if (!state.folder || !state.protection) return std::nullopt;
  os::UserFileRights rights(state.owner());
  // A link is never followed, a FIFO never waited on.
  auto blob = os::read_small_file(*state.folder / name, kMaxStateFileBytes);
  if (!blob) return std::nullopt;
  auto plain = state.protection->unprotect(crypto::as_bytes(blob->content));
  if (!plain) return std::nullopt;
  std::string text(plain->begin(), plain->end());
  crypto::wipe(plain->data(), plain->size());
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

bool write_protected_file(const StateFolder& state, std::string_view name, std::string_view text) {
  if (!state.folder || !state.protection) return false;
  os::UserFileRights rights(state.owner());
  (void)os::create_private_directories(*state.folder, state.owner());
  auto blob = state.protection->protect(crypto::as_bytes(text));
  if (!blob) return false;
  return os::write_file_replacing(*state.folder / name, *blob, 0600, state.owner()).has_value();
}

void delete_state_file(const StateFolder& state, std::string_view name) {
  if (!state.folder) return;
  os::UserFileRights rights(state.owner());
  std::error_code ignored;
  std::filesystem::remove(*state.folder / name, ignored);
  remove_unfinished_writes(state, name);
}

void remove_unfinished_writes(const StateFolder& state, std::string_view name) {
  if (!state.folder) return;
  os::UserFileRights rights(state.owner());
  os::remove_unfinished_replacements(*state.folder / name);
}

RelayLock::~RelayLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<RelayLock> take_relay_lock(const std::filesystem::path& folder, const os::FileOwner& owner) {
  std::filesystem::path path = folder / kLockFileName;
  os::UserFileRights rights(owner);
  (void)os::create_private_directories(folder, owner);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  RelayLock lock(fd);
  (void)os::give_to(fd, owner);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return std::nullopt;
  return lock;
}

}  // namespace tavro::relay
