#include "net/lockout.h"

#include <algorithm>
#include <string>
#include <utility>

#include "net/constants.h"

namespace tavro::net {

std::optional<std::chrono::seconds> lockout_for(std::uint32_t failures) {
  if (failures < kFailuresBeforeLockout) return std::nullopt;
  int doublings = static_cast<int>(std::min<std::uint32_t>(failures - kFailuresBeforeLockout, kLockoutMaxDoublings));
  return std::min(kFirstLockout * (1 << doublings), std::chrono::duration_cast<std::chrono::seconds>(kLongestLockout));
}

std::string note_wrong_password(LockoutTable& table, const IpAddress& address, Instant now) {
  LockoutEntry& entry = table[address];
  ++entry.failures;
  std::string line;
  if (auto lockout = lockout_for(entry.failures)) {
    entry.locked_until = now + *lockout;
    entry.refusal_logged = false;
    line = "Incoming connection from " + to_string(address) + ": wrong password (" + std::to_string(entry.failures) +
           "x), locked out for " + std::to_string(lockout->count()) + " s";
  } else {
    line =
        "Incoming connection from " + to_string(address) + ": wrong password (" + std::to_string(entry.failures) + "x)";
  }
  if (table.size() > kLockoutTableLimit) expire_deadlines(table, now);
  return line;
}

std::optional<std::chrono::steady_clock::duration> lockout_remaining(const LockoutTable& table,
                                                                     const IpAddress& address, Instant now) {
  auto found = table.find(address);
  if (found == table.end() || !found->second.locked_until || *found->second.locked_until <= now) return std::nullopt;
  return *found->second.locked_until - now;
}

void expire_deadlines(LockoutTable& table, Instant now) {
  std::erase_if(table,
                [now](const auto& item) { return !item.second.locked_until || *item.second.locked_until <= now; });
}

std::string lockout_refusal_line(const IpAddress& address, std::chrono::steady_clock::duration remaining) {
  return "Incoming connection from " + to_string(address) + ": refused, locked out for " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(remaining).count()) + " s more";
}

std::optional<LockoutRefusal> refuse_locked_out(LockoutTable& table, const IpAddress& address, Instant now) {
  auto remaining = lockout_remaining(table, address, now);
  if (!remaining) return std::nullopt;
  if (std::exchange(table.at(address).refusal_logged, true)) return LockoutRefusal{};
  return LockoutRefusal{lockout_refusal_line(address, *remaining)};
}

}  // namespace tavro::net
