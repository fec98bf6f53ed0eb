#include "os/invoking_user.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <vector>

#include "os/environment.h"

namespace tavro::os {
namespace {

std::optional<uid_t> parse_uid(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  // (uid_t)-1 means "no change" to chown: never a user.
  if (value >= static_cast<std::uint64_t>(static_cast<uid_t>(-1))) return std::nullopt;
  return static_cast<uid_t>(value);
}

struct AccountEntry {
  gid_t gid;
  std::optional<std::filesystem::path> home;
};

std::optional<AccountEntry> account_entry(uid_t uid) {
  long size_hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size_hint > 0 ? static_cast<std::size_t>(size_hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
  AccountEntry account{found->pw_gid, std::nullopt};
  if (found->pw_dir != nullptr && found->pw_dir[0] == '/') account.home = std::filesystem::path(found->pw_dir);
  return account;
}

// The other user an elevated run acts for, when the user database knows them.
std::optional<InvokingUser> elevated_for() {
  auto uid = elevating_user_id(::geteuid(), env_var("PKEXEC_UID"), env_var("SUDO_UID"));
  if (!uid) return std::nullopt;
  auto account = account_entry(*uid);
  if (!account) return std::nullopt;
  return InvokingUser{{*uid, account->gid}, account->home, true};
}

}  // namespace

FileOwner process_owner() { return {::geteuid(), ::getegid()}; }

std::optional<uid_t> elevating_user_id(uid_t effective_uid, const std::optional<std::string>& pkexec_uid,
                                       const std::optional<std::string>& sudo_uid) {
  if (effective_uid != 0) return std::nullopt;
  const std::optional<std::string>& named = pkexec_uid ? pkexec_uid : sudo_uid;
  if (!named) return std::nullopt;
  auto uid = parse_uid(*named);
  if (!uid || *uid == 0) return std::nullopt;
  return uid;
}

InvokingUser invoking_user() {
  if (auto other = elevated_for()) return *other;
  auto own = account_entry(::geteuid());
  return {process_owner(), own ? own->home : std::nullopt, false};
}

FileOwner invoking_user_owner() {
  auto other = elevated_for();
  return other ? other->owner : process_owner();
}

}  // namespace tavro::os
