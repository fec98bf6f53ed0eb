#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/root_owned_path.h"
#include "support/temp_dir.h"

namespace tavro::os {
namespace {

// These run where /tmp is a root-only tmpfs (run_in_private_tmp.sh).
class RootOwnedFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::geteuid(), 0u);
    ::chmod(dir_.path().c_str(), 0755);
  }
  testing::TempDir dir_;
};

TEST_F(RootOwnedFolders, MakesMissingFoldersWithTheirModes) {
  auto target = dir_ / "a" / "b" / "TAVRO";
  ::umask(077);
  EXPECT_EQ(make_root_owned_path(target, 0711), target);
  ::umask(022);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0711u);
  ASSERT_EQ(::stat((dir_ / "a").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  EXPECT_EQ(resolve_root_owned_path(target / "missing" / "file"), target / "missing" / "file");
}

TEST_F(RootOwnedFolders, AFolderOthersCanChangeAnywhereOnTheWayIsRefused) {
  auto open_folder = dir_ / "open";
  ASSERT_EQ(::mkdir(open_folder.c_str(), 0777), 0);
  ::chmod(open_folder.c_str(), 0777);
  auto made = make_root_owned_path(open_folder / "TAVRO");
  EXPECT_EQ(made.error(), open_folder.string() + " can be changed by other users");
  EXPECT_FALSE(std::filesystem::exists(open_folder / "TAVRO"));

  auto users = dir_ / "users";
  ASSERT_EQ(::mkdir(users.c_str(), 0755), 0);
  ASSERT_EQ(::chown(users.c_str(), 65534, 65534), 0);
  EXPECT_EQ(resolve_root_owned_path(users / "TAVRO" / "TAVRO.exe").error(),
            users.string() + " does not belong to root");

  // A link is followed to where it leads, and that place is what is checked.
  std::filesystem::create_directory_symlink(open_folder, dir_ / "link");
  EXPECT_EQ(resolve_root_owned_path(dir_ / "link" / "TAVRO").error(),
            open_folder.string() + " can be changed by other users");
}

TEST_F(RootOwnedFolders, ALinkIsResolvedOnceAndOnlyItsTargetIsUsed) {
  // Someone else's folder with a link in it to a folder of root's.
  auto theirs = dir_ / "theirs";
  auto roots = dir_ / "roots";
  ASSERT_EQ(::mkdir(theirs.c_str(), 0755), 0);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::mkdir(roots.c_str(), 0755), 0);
  std::filesystem::create_directory_symlink(roots, theirs / "link");

  auto made = make_root_owned_path(theirs / "link" / "a" / "TAVRO");
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made, roots / "a" / "TAVRO");
  EXPECT_TRUE(std::filesystem::is_directory(roots / "a" / "TAVRO"));
  EXPECT_EQ(resolve_root_owned_path(theirs / "link" / "a" / "TAVRO.exe"), roots / "a" / "TAVRO.exe");

  // Re-pointed to their own folder: refused, nothing made there.
  std::filesystem::remove(theirs / "link");
  std::filesystem::create_directory_symlink(theirs, theirs / "link");
  EXPECT_EQ(make_root_owned_path(theirs / "link" / "b").error(), theirs.string() + " does not belong to root");
  EXPECT_FALSE(std::filesystem::exists(theirs / "b"));
}

}  // namespace
}  // namespace tavro::os
