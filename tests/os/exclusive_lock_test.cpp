#include "os/exclusive_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "support/temp_dir.h"

namespace tavro::os {
namespace {

using namespace std::chrono_literals;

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
  std::this_thread::sleep_for(50ms);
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

}  // namespace
}  // namespace tavro::os
