#include "os/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "support/file_status.h"
#include "support/temp_dir.h"

namespace tavro::os {
namespace {

using testing::read_text;
using testing::TempDir;

mode_t permissions_of(const std::filesystem::path& path) { return testing::lstat_of(path).st_mode & 07777; }

TEST(WriteFileReplacing, WritesWholeAndPrivateAndLeavesNoTemporaryFile) {
  TempDir dir;
  testing::write_text(dir / "f", "old content that is longer");
  ::chmod((dir / "f").c_str(), 0644);
  std::string text = "new";
  ASSERT_TRUE(write_file_replacing(dir / "f", crypto::as_bytes(text)));
  EXPECT_EQ(read_text(dir / "f"), "new");
  EXPECT_EQ(permissions_of(dir / "f"), 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteFileReplacing, ReplacesALinkInsteadOfWritingThroughIt) {
  TempDir dir;
  testing::write_text(dir / "elsewhere", "keep");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "f");
  std::string text = "mine";
  ASSERT_TRUE(write_file_replacing(dir / "f", crypto::as_bytes(text)));
  EXPECT_EQ(read_text(dir / "elsewhere"), "keep");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "f"));
}

TEST(WriteFileReplacing, FailureKeepsTheOldFile) {
  TempDir dir;
  std::string text = "x";
  auto result = write_file_replacing(dir / "missing-folder" / "f", crypto::as_bytes(text));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), std::errc::no_such_file_or_directory);
}

TEST(ReadWholeFile, ReadsEverythingOrSaysWhy) {
  TempDir dir;
  std::string big(100000, 'z');
  testing::write_text(dir / "f", big);
  auto content = read_whole_file(dir / "f");
  ASSERT_TRUE(content);
  EXPECT_EQ(content->size(), big.size());
  EXPECT_EQ(read_whole_file(dir / "none").error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(read_whole_file(dir.path()).error(), std::errc::is_a_directory);
}

TEST(UniqueSibling, NamesAreTheFileNameTheTagAndSixteenLowerHexDigits) {
  std::string made = unique_sibling("/d/identity.key", "tmp").filename().string();
  EXPECT_TRUE(is_unique_sibling_name(made, "identity.key", "tmp")) << made;
  struct Case {
    const char* name;
    bool ours;
  };
  const Case cases[] = {
      {"identity.key.tmp-0123456789abcdef", true},
      {"identity.key.tmp-0123456789ABCDEF", false},
      {"identity.key.tmp-0123456789abcde", false},
      {"identity.key.tmp-0123456789abcdef0", false},
      {"identity.key.tmp-0123456789abcdeg", false},
      {"identity.key.new-0123456789abcdef", false},
      {"xidentity.key.tmp-0123456789abcdef", false},
      {"identity.keys.tmp-0123456789abcdef", false},
      {"identity.key", false},
      {"identity.key.tmp-", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_unique_sibling_name(c.name, "identity.key", "tmp"), c.ours) << c.name;
  EXPECT_FALSE(is_unique_sibling_name(".tmp-0123456789abcdef", "", "tmp"));
}

// The file's last change becomes that many seconds old.
void age(const std::filesystem::path& path, int seconds) {
  timespec times[2] = {{.tv_sec = std::time(nullptr) - seconds, .tv_nsec = 0},
                       {.tv_sec = std::time(nullptr) - seconds, .tv_nsec = 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(RemoveUnfinishedReplacements, OnlyRegularFilesOfTheWritersOwnNaming) {
  TempDir dir;
  testing::write_text(dir / "f", "kept");
  testing::write_text(dir / "f.tmp-00000000000000aa", "cut short");
  testing::write_text(dir / "f.tmp-keep", "another naming");
  testing::write_text(dir / "g.tmp-00000000000000bb", "another file's");
  testing::write_text(dir / "elsewhere", "someone else's");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "f.tmp-00000000000000cc");
  std::filesystem::create_directory(dir / "f.tmp-00000000000000dd");
  remove_unfinished_replacements(dir / "f");
  EXPECT_FALSE(std::filesystem::exists(dir / "f.tmp-00000000000000aa"));
  for (const char* left : {"f", "f.tmp-keep", "g.tmp-00000000000000bb", "f.tmp-00000000000000dd", "elsewhere"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / left)) << left;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "f.tmp-00000000000000cc"));
  EXPECT_EQ(read_text(dir / "elsewhere"), "someone else's");
  EXPECT_EQ(read_text(dir / "f"), "kept");
}

TEST(RemoveUnfinishedReplacements, WithAnAgeOnlyTheOlderOnes) {
  TempDir dir;
  testing::write_text(dir / "f.tmp-00000000000000aa", "old");
  age(dir / "f.tmp-00000000000000aa", 120);
  testing::write_text(dir / "f.tmp-00000000000000bb", "being written");
  age(dir / "f.tmp-00000000000000bb", 30);
  remove_unfinished_replacements(dir / "f", std::chrono::seconds(60));
  EXPECT_FALSE(std::filesystem::exists(dir / "f.tmp-00000000000000aa"));
  EXPECT_TRUE(std::filesystem::exists(dir / "f.tmp-00000000000000bb"));
  // Nothing of that naming, or no folder at all: nothing to do.
  remove_unfinished_replacements(dir / "missing" / "f");
}

TEST(CreatePrivateDirectories, NewFoldersAre0700ExistingOnesUntouched) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  ASSERT_TRUE(create_private_directories(dir / "a/b/c"));
  EXPECT_EQ(permissions_of(dir / "a"), 0700u);
  EXPECT_EQ(permissions_of(dir / "a/b/c"), 0700u);
  EXPECT_EQ(permissions_of(dir.path()), 0755u);
  EXPECT_TRUE(create_private_directories(dir / "a/b/c"));
  testing::write_text(dir / "file", "");
  EXPECT_FALSE(create_private_directories(dir / "file"));
}

TEST(OpenInSharedFolder, CreatesPrivateFilesAndRefusesLinks) {
  TempDir dir;
  int fd = open_in_shared_folder(dir / "log", O_WRONLY | O_CREAT | O_APPEND);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_EQ(permissions_of(dir / "log"), 0600u);
  std::filesystem::create_symlink(dir / "log", dir / "link");
  EXPECT_LT(open_in_shared_folder(dir / "link", O_WRONLY | O_APPEND), 0);
}

}  // namespace
}  // namespace tavro::os

namespace tavro::os {
namespace {

class MadeForAnotherUser : public ::testing::Test {
 protected:
  static constexpr FileOwner kNobody{65534, 65534};
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  }
  testing::TempDir dir;
  struct stat stat_of(const std::filesystem::path& path) {
    return testing::lstat_of(path);
  }
};

TEST_F(MadeForAnotherUser, FoldersItCreatesAreTheirsAndExistingOnesStayAsTheyAre) {
  ASSERT_TRUE(create_private_directories(dir / "home/.local/share", kNobody));
  for (const char* made : {"home", "home/.local", "home/.local/share"}) {
    EXPECT_EQ(stat_of(dir / made).st_uid, kNobody.uid) << made;
    EXPECT_EQ(stat_of(dir / made).st_gid, kNobody.gid) << made;
    EXPECT_EQ(stat_of(dir / made).st_mode & 0777, 0700u) << made;
  }
  EXPECT_EQ(stat_of(dir.path()).st_uid, 0u);
}

TEST_F(MadeForAnotherUser, AReplacedFileIsTheirs) {
  std::string text = "content";
  ASSERT_TRUE(write_file_replacing(dir / "f", crypto::as_bytes(text), 0600, kNobody));
  EXPECT_EQ(stat_of(dir / "f").st_uid, kNobody.uid);
  EXPECT_EQ(stat_of(dir / "f").st_gid, kNobody.gid);
  EXPECT_EQ(stat_of(dir / "f").st_mode & 0777, 0600u);
  EXPECT_EQ(testing::read_text(dir / "f"), "content");
}

}  // namespace
}  // namespace tavro::os
