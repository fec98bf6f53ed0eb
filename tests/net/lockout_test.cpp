#include <gtest/gtest.h>

#include "net/lockout.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;

const Instant kStart = Instant() + 1000h;
const IpAddress kAddress = IpAddress::v4(ipv4_of(192, 168, 1, 20));

TEST(Lockout, LengthByFailureCount) {
  const std::vector<std::pair<std::uint32_t, std::optional<std::chrono::seconds>>> table = {
      {1, std::nullopt}, {2, std::nullopt}, {3, 60s},   {4, 120s},   {5, 240s},    {6, 480s},
      {7, 960s},         {8, 1920s},        {9, 3600s}, {10, 3600s}, {100, 3600s}, {4'000'000'000u, 3600s},
  };
  for (const auto& [failures, expected] : table) EXPECT_EQ(lockout_for(failures), expected) << failures;
}

TEST(Lockout, LogLinesSayTheCountAndTheLockOut) {
  LockoutTable table;
  EXPECT_EQ(note_wrong_password(table, kAddress, kStart), "Incoming connection from 192.168.1.20: wrong password (1x)");
  EXPECT_EQ(note_wrong_password(table, kAddress, kStart), "Incoming connection from 192.168.1.20: wrong password (2x)");
  EXPECT_FALSE(lockout_remaining(table, kAddress, kStart));
  EXPECT_EQ(note_wrong_password(table, kAddress, kStart),
            "Incoming connection from 192.168.1.20: wrong password (3x), locked out for 60 s");
  EXPECT_EQ(lockout_remaining(table, kAddress, kStart + 10s), 50s);
  EXPECT_EQ(lockout_refusal_line(kAddress, 49s + 900ms),
            "Incoming connection from 192.168.1.20: refused, locked out for 49 s more");
  EXPECT_FALSE(lockout_remaining(table, kAddress, kStart + 60s));

  IpAddress v6{.is_v6 = true};
  v6.bytes[0] = 0x20;
  v6.bytes[1] = 0x01;
  v6.bytes[2] = 0x0d;
  v6.bytes[3] = 0xb8;
  v6.bytes[15] = 1;
  EXPECT_EQ(note_wrong_password(table, v6, kStart), "Incoming connection from 2001:db8::1: wrong password (1x)");
}

TEST(Lockout, OneRefusalLineForEachLockOut) {
  LockoutTable table;
  EXPECT_FALSE(refuse_locked_out(table, kAddress, kStart));
  for (int i = 0; i < 3; ++i) note_wrong_password(table, kAddress, kStart);
  auto first = refuse_locked_out(table, kAddress, kStart + 10s);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->log_line, "Incoming connection from 192.168.1.20: refused, locked out for 50 s more");
  for (int i = 0; i < 100; ++i) {
    auto later = refuse_locked_out(table, kAddress, kStart + 11s);
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->log_line);
  }
  EXPECT_FALSE(refuse_locked_out(table, kAddress, kStart + 60s));
  // The next lock-out gets its own line.
  note_wrong_password(table, kAddress, kStart + 61s);
  auto again = refuse_locked_out(table, kAddress, kStart + 62s);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->log_line, "Incoming connection from 192.168.1.20: refused, locked out for 119 s more");
}

TEST(Lockout, EscalatesAfterEachPassedLockOutUpToAnHour) {
  LockoutTable table;
  Instant now = kStart;
  for (int i = 0; i < 2; ++i) note_wrong_password(table, kAddress, now);
  for (auto expected : {60s, 120s, 240s, 480s, 960s, 1920s, 3600s, 3600s}) {
    note_wrong_password(table, kAddress, now);
    EXPECT_EQ(lockout_remaining(table, kAddress, now), expected);
    now += expected;  // the lock-out passes; the count stays
    EXPECT_FALSE(lockout_remaining(table, kAddress, now));
  }
}

TEST(Lockout, PortPlaysNoPartAndV4DiffersFromV6) {
  LockoutTable table;
  for (int i = 0; i < 3; ++i) note_wrong_password(table, kAddress, kStart);
  IpAddress mapped{.is_v6 = true};
  mapped.bytes[10] = mapped.bytes[11] = 0xFF;
  mapped.bytes[12] = 192, mapped.bytes[13] = 168, mapped.bytes[14] = 1, mapped.bytes[15] = 20;
  EXPECT_TRUE(lockout_remaining(table, kAddress, kStart));
  EXPECT_FALSE(lockout_remaining(table, mapped, kStart));
}

TEST(Lockout, The1025thAddressPrunesEveryEntryWithoutAnActiveLockOut) {
  LockoutTable table;
  for (int i = 0; i < 3; ++i) note_wrong_password(table, kAddress, kStart);
  for (Ipv4 host = 1; table.size() < 1024; ++host)
    note_wrong_password(table, IpAddress::v4(ipv4_of(10, 0, 0, 0) + host), kStart);
  ASSERT_EQ(table.size(), 1024u);
  note_wrong_password(table, IpAddress::v4(ipv4_of(172, 16, 0, 1)), kStart);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_TRUE(table.contains(kAddress));
}

TEST(Lockout, ExpireDeadlinesKeepsOnlyActiveLockOuts) {
  LockoutTable table;
  IpAddress other = IpAddress::v4(ipv4_of(10, 0, 0, 9));
  for (int i = 0; i < 3; ++i) note_wrong_password(table, kAddress, kStart);
  note_wrong_password(table, other, kStart);
  expire_deadlines(table, kStart + 1s);
  EXPECT_EQ(table.size(), 1u);
  expire_deadlines(table, kStart + 60s);
  EXPECT_TRUE(table.empty());
}

}  // namespace
}  // namespace tavro::net
