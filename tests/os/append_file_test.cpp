#include "os/append_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tavro::os {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

constexpr FileOwner kNobody{65534, 65534};

// Every open the code under test makes, passed on to the real call.
struct RecordedOpens {
  std::vector<int> flags;
  OpenCall call(OpenCall next = system_open) {
    return [this, next](const char* path, int f, mode_t mode) {
      flags.push_back(f);
      return next(path, f, mode);
    };
  }
  bool never_creates_over_an_existing_file() const {
    for (int f : flags) {
      if ((f & O_CREAT) && !(f & O_EXCL)) return false;
    }
    return true;
  }
};

// Acts out fs.protected_regular=2 (this kernel has it off): in a sticky folder that others may
// write to, O_CREAT on an existing file owned neither by the opener nor by the folder's owner
// is refused, even to root.
int protected_regular_open(const char* path, int flags, mode_t mode) {
  struct stat file {
  }, folder{};
  std::string parent = std::filesystem::path(path).parent_path();
  if ((flags & O_CREAT) && ::lstat(path, &file) == 0 && (S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode)) &&
      ::stat(parent.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) && (folder.st_mode & (S_IWGRP | S_IWOTH)) &&
      file.st_uid != ::geteuid() && file.st_uid != folder.st_uid) {
    errno = EACCES;
    return -1;
  }
  return ::open(path, flags, mode);
}

struct stat stat_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

bool append(int fd, const std::string& text) {
  bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0) ::close(fd);
  return ok;
}

class OpenForAppend : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path log = dir / "TAVRO-log.txt";
  RecordedOpens opens;
  void SetUp() override { ::chmod(dir.path().c_str(), 01777); }
};

TEST_F(OpenForAppend, AMissingFileIsCreatedExclusivelyAndPrivate) {
  ASSERT_TRUE(append(open_for_append(log, process_owner(), opens.call()), "one\n"));
  ASSERT_EQ(opens.flags.size(), 2u);
  EXPECT_FALSE(opens.flags[0] & O_CREAT);
  EXPECT_EQ(opens.flags[1] & (O_CREAT | O_EXCL), O_CREAT | O_EXCL);
  EXPECT_EQ(stat_of(log).st_mode & 0777, 0600u);
  EXPECT_EQ(read_text(log), "one\n");
}

TEST_F(OpenForAppend, AnExistingFileIsOpenedWithoutCreateAndAppendedTo) {
  write_text(log, "old\n");
  ASSERT_TRUE(append(open_for_append(log, process_owner(), opens.call()), "new\n"));
  ASSERT_EQ(opens.flags.size(), 1u);
  for (int flag : {O_WRONLY, O_APPEND, O_NOFOLLOW, O_NONBLOCK, O_CLOEXEC}) EXPECT_TRUE(opens.flags[0] & flag) << flag;
  EXPECT_FALSE(opens.flags[0] & O_CREAT);
  EXPECT_EQ(read_text(log), "old\nnew\n");
}

TEST_F(OpenForAppend, FileMadeBetweenTheTwoOpensIsOpenedAgainWithoutCreate) {
  auto someone_is_faster = [&](const char* path, int flags, mode_t mode) {
    if (flags & O_CREAT) write_text(log, "theirs\n");
    return ::open(path, flags, mode);
  };
  ASSERT_TRUE(append(open_for_append(log, process_owner(), opens.call(someone_is_faster)), "mine\n"));
  ASSERT_EQ(opens.flags.size(), 3u);
  EXPECT_FALSE(opens.flags[2] & O_CREAT);
  EXPECT_EQ(read_text(log), "theirs\nmine\n");
}

TEST_F(OpenForAppend, NothingButARegularFileOfTheUserIsWritten) {
  write_text(dir / "target", "untouched");
  struct Planted {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"link to a file", [&] { std::filesystem::create_symlink(dir / "target", log); }},
      {"dangling link", [&] { std::filesystem::create_symlink(dir / "nowhere", log); }},
      {"folder", [&] { std::filesystem::create_directory(log); }},
      {"FIFO without a reader", [&] { ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0); }},
  };
  for (const auto& c : cases) {
    c.plant();
    opens.flags.clear();
    // A blocking open would hang here on the FIFO.
    EXPECT_LT(open_for_append(log, process_owner(), opens.call()), 0) << c.what;
    EXPECT_TRUE(opens.never_creates_over_an_existing_file()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere")) << c.what;
    std::filesystem::remove(log);
  }
  EXPECT_EQ(read_text(dir / "target"), "untouched");
}

TEST_F(OpenForAppend, AFifoWithAReaderGetsNothing) {
  ASSERT_EQ(::mkfifo(log.c_str(), 0666), 0);
  int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_LT(open_for_append(log, process_owner(), opens.call()), 0);
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // no writer ever wrote
  ::close(reader);
  EXPECT_TRUE(opens.never_creates_over_an_existing_file());
}

class OpenForAppendAsRoot : public OpenForAppend {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    OpenForAppend::SetUp();
  }
};

TEST_F(OpenForAppendAsRoot, TheInvokingUsersLogIsWrittenWhereProtectedRegularRefusesCreate) {
  write_text(log, "user's line\n");
  ASSERT_EQ(::chown(log.c_str(), kNobody.uid, kNobody.gid), 0);
  // The rule itself: creating over this file is refused even to root.
  EXPECT_LT(protected_regular_open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600), 0);
  EXPECT_EQ(errno, EACCES);

  ASSERT_TRUE(append(open_for_append(log, kNobody, opens.call(protected_regular_open)), "elevated line\n"));
  EXPECT_TRUE(opens.never_creates_over_an_existing_file());
  EXPECT_EQ(read_text(log), "user's line\nelevated line\n");
  EXPECT_EQ(stat_of(log).st_uid, kNobody.uid);
}

TEST_F(OpenForAppendAsRoot, AFileOfAnyoneElseIsLeftAlone) {
  write_text(log, "planted\n");
  ASSERT_EQ(::chown(log.c_str(), 4242, 4242), 0);
  EXPECT_LT(open_for_append(log, kNobody, opens.call()), 0);
  EXPECT_LT(open_for_append(log, process_owner(), opens.call()), 0);
  EXPECT_TRUE(opens.never_creates_over_an_existing_file());
  EXPECT_EQ(read_text(log), "planted\n");
}

TEST_F(OpenForAppendAsRoot, ANewFileMadeForTheInvokingUserIsTheirs) {
  ASSERT_TRUE(append(open_for_append(log, kNobody), "line\n"));
  struct stat info = stat_of(log);
  EXPECT_EQ(info.st_uid, kNobody.uid);
  EXPECT_EQ(info.st_gid, kNobody.gid);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace tavro::os
