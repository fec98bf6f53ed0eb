#pragma once
// The relay client's files in the data folder: the protected state files and the lock that
// keeps a second relay client of the same user out. Each is handled with the rights of the user
// the files are protected for (os/user_file_rights.h), also in an elevated run.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "os/protected_storage.h"

namespace tavro::relay {

// Where the state files live and whose protection seals them.
struct StateFolder {
  std::optional<std::filesystem::path> folder;
  const os::UserProtection* protection = nullptr;

  // What is made there belongs to the user the files are protected for, also in an elevated run.
  os::FileOwner owner() const { return protection ? protection->user() : os::process_owner(); }
};

// The protection of the user the relay client acts for.
const os::UserProtection& relay_user_protection();

// The text of a file this user protected; none for anything else (missing, unreadable, sealed
// for somebody else, not UTF-8).
std::optional<std::string> read_protected_file(const StateFolder& state, std::string_view name);

// Seals the text and replaces the file as a whole (a new file beside it, then a rename), so a
// write cut short leaves the old file.
bool write_protected_file(const StateFolder& state, std::string_view name, std::string_view text);

// Deletes the file and what writes of it cut short left beside it. A failure is ignored. Only
// while holding the relay lock, which keeps out every other writer of the user's files.
void delete_state_file(const StateFolder& state, std::string_view name);

// Deletes only what writes of the file cut short left (a crash while it was written); only
// while holding the relay lock.
void remove_unfinished_writes(const StateFolder& state, std::string_view name);

// "relay.lock" held open and exclusively locked; closed, never deleted, when dropped.
class RelayLock {
 public:
  explicit RelayLock(int fd) : fd_(fd) {}
  RelayLock(RelayLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  RelayLock& operator=(RelayLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  RelayLock(const RelayLock&) = delete;
  ~RelayLock();

 private:
  int fd_;
};

// Makes the folder when missing, then locks relay.lock in it. None when the file cannot be
// opened or another process holds the lock; what is made is owner's.
std::optional<RelayLock> take_relay_lock(const std::filesystem::path& folder, const os::FileOwner& owner);

}  // namespace tavro::relay
