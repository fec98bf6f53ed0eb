#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "crypto/bytes.h"
#include "os/files.h"
#include "support/temp_dir.h"

namespace tavro::os {
namespace {

class NewFileInSharedFolder : public ::testing::Test {
 protected:
  testing::TempDir scratch;
  std::filesystem::path folder = scratch.path();
};

TEST_F(NewFileInSharedFolder, WritesANew0600File) {
  ::umask(022);
  auto path = folder / "ready";
  ASSERT_TRUE(write_new_file_in_shared_folder(path, crypto::as_bytes("ok")).has_value());
  auto content = read_whole_file(path);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(std::string(content->begin(), content->end()), "ok");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(NewFileInSharedFolder, NeverWritesOverAFileOrThroughALink) {
  auto existing = folder / "existing";
  ASSERT_TRUE(write_new_file_in_shared_folder(existing, crypto::as_bytes("first")).has_value());
  EXPECT_FALSE(write_new_file_in_shared_folder(existing, crypto::as_bytes("ok")).has_value());
  auto content = read_whole_file(existing);
  EXPECT_EQ(std::string(content->begin(), content->end()), "first");

  auto link = folder / "link";
  std::filesystem::create_symlink(folder / "target", link);
  EXPECT_FALSE(write_new_file_in_shared_folder(link, crypto::as_bytes("ok")).has_value());
  EXPECT_FALSE(std::filesystem::exists(folder / "target"));
}

}  // namespace
}  // namespace tavro::os
