#include "os/user_file_rights.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <thread>

#include "support/file_status.h"
#include "support/temp_dir.h"

namespace tavro::os {
namespace {

using testing::TempDir;

constexpr FileOwner kNobody{65534, 65534};

// errno of creating the file, 0 when it was made.
int create_error(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

uid_t owner_of(const std::filesystem::path& path) { return testing::lstat_of(path).st_uid; }

class UserFileRightsAsRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    ::chmod(dir.path().c_str(), 0755);
    std::filesystem::create_directory(roots);  // 0755, root's
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
  }
  TempDir dir;
  std::filesystem::path roots = dir / "roots";
  std::filesystem::path shared = dir / "shared";
};

TEST_F(UserFileRightsAsRoot, TheThreadActsAsTheUserUntilTheGuardEnds) {
  // Root's groups go too: a folder root's group may write is not the user's.
  ASSERT_EQ(::chmod(roots.c_str(), 0775), 0);
  {
    UserFileRights rights(kNobody);
    EXPECT_EQ(create_error(roots / "planted"), EACCES);
    EXPECT_EQ(create_error(shared / "theirs"), 0);
    EXPECT_EQ(owner_of(shared / "theirs"), kNobody.uid);
  }
  EXPECT_EQ(create_error(roots / "root-again"), 0);
  EXPECT_EQ(owner_of(roots / "root-again"), 0u);
}

TEST_F(UserFileRightsAsRoot, OtherThreadsKeepRootsRights) {
  std::promise<void> guard_taken;
  int other_thread_error = -1;
  std::thread other([&, taken = guard_taken.get_future()] {
    taken.wait();
    other_thread_error = create_error(roots / "from-another-thread");
  });
  UserFileRights rights(kNobody);
  guard_taken.set_value();
  other.join();
  EXPECT_EQ(other_thread_error, 0);
  EXPECT_EQ(owner_of(roots / "from-another-thread"), 0u);
  EXPECT_EQ(create_error(roots / "from-this-thread"), EACCES);
}

TEST_F(UserFileRightsAsRoot, ANestedGuardGivesBackTheOuterOnesRights) {
  UserFileRights outer(kNobody);
  { UserFileRights inner(kNobody); }
  { UserFileRights own(process_owner()); }
  EXPECT_EQ(create_error(roots / "still-refused"), EACCES);
  EXPECT_EQ(create_error(shared / "still-theirs"), 0);
  EXPECT_EQ(owner_of(shared / "still-theirs"), kNobody.uid);
}

TEST(UserFileRights, ForTheProcesssOwnUserNothingChanges) {
  TempDir dir;
  UserFileRights rights(process_owner());
  EXPECT_EQ(create_error(dir / "mine"), 0);
  EXPECT_EQ(owner_of(dir / "mine"), ::geteuid());
}

}  // namespace
}  // namespace tavro::os
