#include "base/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavro {
namespace {

using namespace std::chrono;
using testing::read_text;
using testing::ScopedEnv;
using testing::TempDir;

// Logs one line; what it wrote to standard error.
std::string logged(std::string_view line) {
  ::testing::internal::CaptureStderr();
  log_line(line);
  return ::testing::internal::GetCapturedStderr();
}

TEST(LogFormat, LinesCarryWholeSecondsSince1970) {
  EXPECT_EQ(format_log_line(1797404403, "hello"), "[1797404403] hello\n");
  EXPECT_EQ(seconds_since_1970(system_clock::time_point(seconds(5) + milliseconds(999))), 5);
  EXPECT_EQ(seconds_since_1970(system_clock::time_point(seconds(0))), 0);
}

TEST(LogFormat, ClockBefore1970GivesZero) {
  auto in_1969 = system_clock::time_point(-hours(24 * 100));
  EXPECT_EQ(format_log_line(seconds_since_1970(in_1969), "x"), "[0] x\n");
}

TEST(LogFormat, MessageWithLineBreaksKeepsOneTimeStamp) {
  EXPECT_EQ(format_log_line(7, "crash: a.cpp:1:2\nboom"), "[7] crash: a.cpp:1:2\nboom\n");
}

class LogFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedEnv env;
  void SetUp() override { env.set("TMPDIR", dir.path().string()); }
};

TEST_F(LogFileTest, AppendsToTheLogInTheTemporaryFolderAndEchoesToStandardError) {
  EXPECT_EQ(log_path(), dir / "TAVRO-log.txt");
  ::testing::internal::CaptureStderr();
  log_line("first");
  log_line("second");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "first\nsecond\n");

  std::string content = read_text(dir / "TAVRO-log.txt");
  EXPECT_TRUE(content.find("] first\n[") != std::string::npos) << content;
  EXPECT_TRUE(content.ends_with("] second\n")) << content;
  EXPECT_EQ(content[0], '[');

  struct stat info {};
  ASSERT_EQ(::stat((dir / "TAVRO-log.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, MissingTemporaryFolderLosesOnlyTheFileCopy) {
  env.set("TMPDIR", (dir / "gone").string());
  EXPECT_EQ(logged("still said"), "still said\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

TEST_F(LogFileTest, LinkPlantedAtTheLogPathIsNotFollowed) {
  testing::write_text(dir / "target", "untouched");
  std::filesystem::create_symlink(dir / "target", dir / "TAVRO-log.txt");
  logged("secret-free line");
  EXPECT_EQ(read_text(dir / "target"), "untouched");
}

TEST_F(LogFileTest, FifoPlantedAtTheLogPathNeitherHangsNorGetsTheLine) {
  ASSERT_EQ(::mkfifo((dir / "TAVRO-log.txt").c_str(), 0666), 0);
  ::testing::internal::CaptureStderr();
  log_line("no reader");  // a blocking open would wait here for a reader forever
  int reader = ::open((dir / "TAVRO-log.txt").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  log_line("with a reader");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no reader\nwith a reader\n");
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);
  ::close(reader);
}

TEST_F(LogFileTest, RootOnlyModesLogInTheFolderTheyChoose) {
  TempDir root_folder;
  env.set("PKEXEC_UID", "65534");
  // In a child, so this process keeps its log in the temporary folder.
  EXPECT_EXIT(
      {
        use_log_folder(root_folder.path());
        if (log_path() != root_folder / "TAVRO-log.txt") std::exit(3);
        log_line("helper: started");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "helper: started");
  EXPECT_TRUE(read_text(root_folder / "TAVRO-log.txt").ends_with("] helper: started\n"));
  struct stat info {};
  ASSERT_EQ(::stat((root_folder / "TAVRO-log.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, ::geteuid());  // the process's own, never the invoking user's
  EXPECT_FALSE(std::filesystem::exists(dir / "TAVRO-log.txt"));
  EXPECT_EQ(log_path(), dir / "TAVRO-log.txt");
}

TEST_F(LogFileTest, AnActionAWindowWaitsForCopiesItsLinesToTheTemporaryFolder) {
  TempDir root_folder;
  EXPECT_EXIT(
      {
        use_log_folder(root_folder.path(), /*copy_to_temporary_folder=*/true);
        log_line("helper: can't copy TAVRO to /opt/TAVRO/TAVRO.exe: Text file busy");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "Text file busy");
  const std::string line = "] helper: can't copy TAVRO to /opt/TAVRO/TAVRO.exe: Text file busy\n";
  for (const std::filesystem::path& log : {root_folder / "TAVRO-log.txt", dir / "TAVRO-log.txt"}) {
    EXPECT_TRUE(read_text(log).ends_with(line)) << log;
  }
}

class ElevatedLogTest : public LogFileTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    LogFileTest::SetUp();
    ::chmod(dir.path().c_str(), 01777);
    env.set("PKEXEC_UID", "65534");
  }
  struct stat stat_of_log() {
    struct stat info {};
    EXPECT_EQ(::stat((dir / "TAVRO-log.txt").c_str(), &info), 0);
    return info;
  }
};

TEST_F(ElevatedLogTest, ALogTheElevatedRunMakesBelongsToTheInvokingUser) {
  logged("elevated");
  EXPECT_EQ(stat_of_log().st_uid, 65534u);
  EXPECT_EQ(stat_of_log().st_mode & 0777, 0600u);
  EXPECT_TRUE(read_text(dir / "TAVRO-log.txt").ends_with("] elevated\n"));
}

// The user's TMPDIR may name any folder, one of root's too: the log goes there only if the user
// may write it.
TEST_F(ElevatedLogTest, NoLogIsMadeInAFolderOfRootsThatTheUsersTemporaryFolderNames) {
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  EXPECT_EQ(logged("not there"), "not there\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "TAVRO-log.txt"));
}

TEST_F(ElevatedLogTest, ALogOfAnyoneElseIsLeftAlone) {
  testing::write_text(dir / "TAVRO-log.txt", "planted\n");
  ASSERT_EQ(::chown((dir / "TAVRO-log.txt").c_str(), 4242, 4242), 0);
  EXPECT_EQ(logged("not for them"), "not for them\n");
  EXPECT_EQ(read_text(dir / "TAVRO-log.txt"), "planted\n");
}

TEST_F(LogFileTest, ShowErrorLogsTheTextEvenWithoutADisplay) {
  env.unset("DISPLAY").unset("WAYLAND_DISPLAY");
  ::testing::internal::CaptureStderr();
  show_error("TAVRO could not find its own file: gone");
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(read_text(dir / "TAVRO-log.txt").ends_with("] TAVRO could not find its own file: gone\n"));
}

}  // namespace
}  // namespace tavro
