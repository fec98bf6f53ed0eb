#pragma once
// Wrong passwords counted per source IP address, and the lock-out they earn.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "net/address.h"
#include "net/session_shared.h"

namespace tavro::net {

struct LockoutEntry {
  std::uint32_t failures = 0;
  std::optional<Instant> locked_until;
  bool refusal_logged = false;  // the current lock-out's refusal line is written
};

using LockoutTable = std::map<IpAddress, LockoutEntry>;

// None below three failures; then 60 s, doubling with each failure, at most 3600 s.
std::optional<std::chrono::seconds> lockout_for(std::uint32_t failures);

// Counts one wrong password for the address and returns the log line that says so. A table
// that grows past 1024 entries keeps only the addresses under an active lock-out.
std::string note_wrong_password(LockoutTable& table, const IpAddress& address, Instant now);

// The time left of an active lock-out.
std::optional<std::chrono::steady_clock::duration> lockout_remaining(const LockoutTable& table,
                                                                     const IpAddress& address, Instant now);

// Removes every entry without an active lock-out.
void expire_deadlines(LockoutTable& table, Instant now);

// The refusal's log line, with the whole seconds left.
std::string lockout_refusal_line(const IpAddress& address, std::chrono::steady_clock::duration remaining);

// A first message from an address under an active lock-out is refused. Only the first refusal
// of each lock-out carries the log line, so that a flood writes one line.
struct LockoutRefusal {
  std::optional<std::string> log_line;
};

// None when the address is not locked out.
std::optional<LockoutRefusal> refuse_locked_out(LockoutTable& table, const IpAddress& address, Instant now);

}  // namespace tavro::net
