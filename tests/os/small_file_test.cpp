#include "os/small_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace tavro::os {
namespace {

constexpr std::size_t kLimit = 64 * 1024;

TEST(SmallFile, ReadsARegularFileUpToTheLimitWhole) {
  testing::TempDir dir;
  testing::write_text(dir / "exact", std::string(kLimit, 'c'));
  ::chmod((dir / "exact").c_str(), 0640);
  auto file = read_small_file(dir / "exact", kLimit);
  ASSERT_TRUE(file) << file.error().reason;
  EXPECT_EQ(file->content, std::string(kLimit, 'c'));
  EXPECT_EQ(file->owner, ::geteuid());
  EXPECT_EQ(file->mode, 0640u);
}

TEST(SmallFile, RefusesWhatIsNotASmallRegularFileAndSaysWhy) {
  testing::TempDir dir;
  testing::write_text(dir / "cookie", "secret");
  testing::write_text(dir / "big", std::string(kLimit + 1, 'c'));
  std::filesystem::create_symlink(dir / "cookie", dir / "link");
  std::filesystem::create_symlink("/dev/zero", dir / "zero");
  // Nobody writes to it: a read that waited for a writer would never end.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string name;
    std::string reason;
    bool missing;
  };
  const Case cases[] = {
      {"link", " is a link", false},
      {"zero", " is a link", false},
      {"fifo", " is not a regular file", false},
      {"folder", " is not a regular file", false},
      {"big", " holds more than 65536 bytes", false},
      {"missing", ": No such file or directory", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = read_small_file(dir / c.name, kLimit);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().reason, (dir / c.name).string() + c.reason);
    EXPECT_EQ(file.error().missing, c.missing);
  }
  auto device = read_small_file("/dev/zero", kLimit);
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error().reason, "/dev/zero is not a regular file");
}

}  // namespace
}  // namespace tavro::os
