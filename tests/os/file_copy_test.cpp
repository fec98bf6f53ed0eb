#include "os/file_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/file_status.h"
#include "support/temp_dir.h"

namespace tavro::os {
namespace {

using testing::read_text;
using testing::write_text;

mode_t mode_of(const std::filesystem::path& path) { return testing::lstat_of(path).st_mode; }

TEST(CopyFileReplacing, ALinkAtTheTargetIsReplacedAndWhatItPointsToIsLeftAlone) {
  testing::TempDir dir;
  write_text(dir / "source", "new program");
  write_text(dir / "precious", "someone else's file");
  ::chmod((dir / "precious").c_str(), 0600);
  std::filesystem::create_symlink(dir / "precious", dir / "target");

  ASSERT_TRUE(copy_file_replacing(dir / "source", dir / "target", 0755));
  EXPECT_TRUE(S_ISREG(mode_of(dir / "target")));
  EXPECT_EQ(mode_of(dir / "target") & 07777, 0755u);
  EXPECT_EQ(read_text(dir / "target"), "new program");
  EXPECT_EQ(read_text(dir / "precious"), "someone else's file");
  EXPECT_EQ(mode_of(dir / "precious") & 07777, 0600u);
  // Nothing beside it is left over.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST(CopyFileReplacing, ReplacesAWholeFileAndFailsWithoutTouchingIt) {
  testing::TempDir dir;
  write_text(dir / "source", "second");
  write_text(dir / "target", "first, and longer");
  ::chmod((dir / "target").c_str(), 0777);
  ASSERT_TRUE(copy_file_replacing(dir / "source", dir / "target", 0755));
  EXPECT_EQ(read_text(dir / "target"), "second");
  EXPECT_EQ(mode_of(dir / "target") & 07777, 0755u);

  auto missing = copy_file_replacing(dir / "none", dir / "target", 0755);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(read_text(dir / "target"), "second");
  auto no_folder = copy_file_replacing(dir / "source", dir / "gone" / "target", 0755);
  EXPECT_FALSE(no_folder);
}

TEST(RemoveUnfinishedCopies, TakesAwayWhatACopyCutShortLeftAndNothingElse) {
  testing::TempDir dir;
  write_text(dir / "TAVRO.exe", "installed");
  write_text(dir / "TAVRO.exe.new-0123456789abcdef", "half a program");
  write_text(dir / "TAVRO.exe.tmp-0123456789abcdef", "another writer's");
  write_text(dir / "precious", "someone else's file");
  std::filesystem::create_symlink(dir / "precious", dir / "TAVRO.exe.new-fedcba9876543210");
  remove_unfinished_copies(dir / "TAVRO.exe");
  EXPECT_FALSE(std::filesystem::exists(dir / "TAVRO.exe.new-0123456789abcdef"));
  EXPECT_EQ(read_text(dir / "TAVRO.exe"), "installed");
  EXPECT_TRUE(std::filesystem::exists(dir / "TAVRO.exe.tmp-0123456789abcdef"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "TAVRO.exe.new-fedcba9876543210"));
  EXPECT_EQ(read_text(dir / "precious"), "someone else's file");
}

}  // namespace
}  // namespace tavro::os
