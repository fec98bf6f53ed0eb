#include "os/exclusive_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tavro::os {
namespace {

// The processes whose flock on the file waits: the kernel lists each under the holder, marked "->".
std::vector<pid_t> lock_waiters(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  std::ifstream locks("/proc/locks");
  std::string waiting;
  for (std::string line; std::getline(locks, line);) {
    if (auto arrow = line.find("-> "); arrow != std::string::npos) waiting += line.erase(arrow, 3) + "\n";
  }
  return parse_lock_holders(waiting, info.st_dev, info.st_ino);
}

bool this_process_waits_for(const std::filesystem::path& path) {
  return testing::wait_until([&] { return std::ranges::count(lock_waiters(path), ::getpid()) > 0; });
}

TEST(ExclusiveLock, OneHolderAtATime) {
  testing::TempDir dir;
  auto path = dir / "install.lock";
  std::optional<ExclusiveLock> held;
  held.emplace(*ExclusiveLock::acquire(path));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(ExclusiveLock::try_acquire(path).error(), std::errc::operation_would_block);

  std::atomic<bool> got{false};
  std::thread waiter([&] {
    auto lock = ExclusiveLock::acquire(path);
    got = lock.has_value();
  });
  EXPECT_TRUE(this_process_waits_for(path));
  EXPECT_FALSE(got);
  held.reset();
  waiter.join();
  EXPECT_TRUE(got);
  EXPECT_TRUE(ExclusiveLock::try_acquire(path));
}

TEST(ExclusiveLock, NeverThroughALink) {
  testing::TempDir dir;
  testing::write_text(dir / "elsewhere", "x");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "lock");
  EXPECT_EQ(ExclusiveLock::acquire(dir / "lock").error(), std::errc::too_many_symbolic_link_levels);
}

TEST(LockHolders, ReadOffTheKernelsList) {
  const dev_t device = makedev(0x103, 0x2b);
  const char* text =
      "1: FLOCK  ADVISORY  WRITE 4711 103:2b:5678 0 EOF\n"
      "1: -> FLOCK  ADVISORY  WRITE 4712 103:2b:5678 0 EOF\n"  // waits for it
      "2: FLOCK  ADVISORY  WRITE 4713 103:2b:5679 0 EOF\n"     // another file
      "3: FLOCK  ADVISORY  WRITE 4714 03:2b:5678 0 EOF\n"      // another device
      "4: POSIX  ADVISORY  WRITE 4715 103:2b:5678 0 EOF\n"     // not a flock
      "5: FLOCK  ADVISORY  READ 4716 103:2b:5678 0 EOF\n"      // shared
      "6: OFDLCK ADVISORY  WRITE -1 103:2b:5678 0 EOF\n"
      "7: FLOCK  ADVISORY  WRITE 0 103:2b:5678 0 EOF\n"  // a holder this namespace cannot see
      "garbage\n";
  EXPECT_EQ(parse_lock_holders(text, device, 5678), std::vector<pid_t>{4711});
  EXPECT_EQ(parse_lock_holders("", device, 5678), std::vector<pid_t>{});
}

TEST(LockHolders, TheProcessThatHoldsIt) {
  testing::TempDir dir;
  auto path = dir / "agent.lock";
  EXPECT_TRUE(lock_holders(path).empty());
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    auto lock = ExclusiveLock::acquire(path);
    char byte = 1;
    if (!lock || ::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(lock_holders(path), std::vector<pid_t>{child});
  {
    // A waiter is not a holder.
    std::thread waiter([&] { auto lock = ExclusiveLock::acquire(path); });
    EXPECT_TRUE(this_process_waits_for(path));
    EXPECT_EQ(lock_holders(path), std::vector<pid_t>{child});
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    waiter.join();
  }
  EXPECT_TRUE(lock_holders(path).empty());
  auto held = ExclusiveLock::acquire(path);
  EXPECT_EQ(lock_holders(path), std::vector<pid_t>{::getpid()});
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace tavro::os
