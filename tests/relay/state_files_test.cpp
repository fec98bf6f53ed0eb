#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "relay/constants.h"
#include "relay/state_files.h"
#include "support/temp_dir.h"

namespace tavro::relay {
namespace {

std::set<std::string> entries_of(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct Files : ::testing::Test {
  testing::TempDir home;
  os::UserProtection protection{home / "protect.key", os::process_owner()};
  os::UserProtection stranger{home / "other.key", os::process_owner()};
  StateFolder files{home / "data" / "TAVRO", &protection};
};

TEST_F(Files, WrittenProtectedAndReadBack) {
  ASSERT_TRUE(write_protected_file(files, kDeviceFileName, "device_id=ä\n"));
  EXPECT_EQ(read_protected_file(files, kDeviceFileName), "device_id=ä\n");
  std::string raw = testing::read_text(*files.folder / kDeviceFileName);
  EXPECT_EQ(raw.find("device_id"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat((*files.folder / kDeviceFileName).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(files.folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Files, AnythingElseCountsAsAbsent) {
  EXPECT_FALSE(read_protected_file(files, kConfigFileName));
  std::filesystem::create_directories(*files.folder);
  testing::write_text(*files.folder / kConfigFileName, "[Interface]\n");
  EXPECT_FALSE(read_protected_file(files, kConfigFileName));
  StateFolder theirs{files.folder, &stranger};
  ASSERT_TRUE(write_protected_file(theirs, kConfigFileName, "sealed for somebody else"));
  EXPECT_FALSE(read_protected_file(files, kConfigFileName));
  ASSERT_TRUE(write_protected_file(files, kConfigFileName, "\xff\xfe not UTF-8"));
  EXPECT_FALSE(read_protected_file(files, kConfigFileName));
  EXPECT_FALSE(read_protected_file(StateFolder{std::nullopt, &protection}, kConfigFileName));
  EXPECT_FALSE(write_protected_file(StateFolder{std::nullopt, &protection}, kConfigFileName, "x"));
}

TEST_F(Files, AWriteReplacesTheWholeFileAndLeavesNothingBeside) {
  ASSERT_TRUE(write_protected_file(files, kConfigFileName, "old"));
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat((*files.folder / kConfigFileName).c_str(), &before), 0);
  ASSERT_TRUE(write_protected_file(files, kConfigFileName, "new"));
  ASSERT_EQ(::stat((*files.folder / kConfigFileName).c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "written in place instead of renamed over";
  EXPECT_EQ(read_protected_file(files, kConfigFileName), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(*files.folder), {}), 1);
}

TEST_F(Files, TheLockKeepsASecondClientOutAndStaysOnDisk) {
  std::filesystem::create_directories(*files.folder);
  {
    auto first = take_relay_lock(*files.folder, os::process_owner());
    ASSERT_TRUE(first);
    EXPECT_FALSE(take_relay_lock(*files.folder, os::process_owner()));
  }
  EXPECT_TRUE(std::filesystem::exists(*files.folder / kLockFileName));
  EXPECT_TRUE(take_relay_lock(*files.folder, os::process_owner()));
  testing::write_text(home / "a-file", "");
  EXPECT_FALSE(take_relay_lock(home / "a-file" / "TAVRO", os::process_owner()));
}

TEST_F(Files, TheLockIsNotInheritedByChildren) {
  std::filesystem::create_directories(*files.folder);
  auto lock = take_relay_lock(*files.folder, os::process_owner());
  ASSERT_TRUE(lock);
  // Every descriptor of this process that is open on relay.lock closes on exec.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    auto target = std::filesystem::read_symlink(entry.path(), error);
    if (error || target.filename() != kLockFileName) continue;
    int fd = std::stoi(entry.path().filename().string());
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  }
}

TEST(StateFilesForInvokingUser, AnElevatedRunMakesThemTheUsersOwn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  testing::TempDir home;
  const os::FileOwner nobody{65534, 65534};
  ASSERT_EQ(::chown(home.path().c_str(), nobody.uid, nobody.gid), 0);
  os::UserProtection users(home / "protect.key", nobody);
  StateFolder files{home / "data" / "TAVRO", &users};
  ASSERT_TRUE(write_protected_file(files, kDeviceFileName, "device_id=d\n"));
  auto lock = take_relay_lock(*files.folder, files.owner());
  ASSERT_TRUE(lock);
  for (const auto& made :
       {home / "data", *files.folder, *files.folder / kDeviceFileName, *files.folder / kLockFileName}) {
    struct stat info {};
    ASSERT_EQ(::lstat(made.c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_uid, nobody.uid) << made;
    EXPECT_EQ(info.st_gid, nobody.gid) << made;
  }
}

// The user links their data folder to a folder of root's: the elevated run's relay client
// makes and removes nothing there.
TEST(StateFilesForInvokingUser, AnElevatedRunLeavesRootsFolderBehindTheUsersLinkAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  testing::TempDir home;
  testing::TempDir roots;
  ::chmod(roots.path().c_str(), 0755);
  const os::FileOwner nobody{65534, 65534};
  ASSERT_EQ(::chown(home.path().c_str(), nobody.uid, nobody.gid), 0);
  os::UserProtection users(home / "protect.key", nobody);
  StateFolder files{home / "TAVRO", &users};
  std::filesystem::create_directory_symlink(roots.path(), *files.folder);
  // Root's file of a state file's name, and one named like a write cut short.
  os::UserProtection root_protection(roots / "root.key", os::process_owner());
  StateFolder roots_files{roots.path(), &root_protection};
  ASSERT_TRUE(write_protected_file(roots_files, kConfigFileName, "[Interface]\n"));
  testing::write_text(roots / (std::string(kDeviceFileName) + ".tmp-0123456789abcdef"), "root's");
  auto before = entries_of(roots.path());

  EXPECT_FALSE(take_relay_lock(*files.folder, files.owner()));
  EXPECT_FALSE(write_protected_file(files, kDeviceFileName, "device_id=d\n"));
  delete_state_file(files, kConfigFileName);
  remove_unfinished_writes(files, kDeviceFileName);
  EXPECT_EQ(entries_of(roots.path()), before);
}

}  // namespace
}  // namespace tavro::relay
