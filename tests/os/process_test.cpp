#include "os/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavro::os {
namespace {

using namespace std::chrono_literals;

ExitCode run_shell(const std::string& script, const std::vector<EnvSetting>& env = {}) {
  auto child = start_process("/bin/sh", {"-c", script}, env);
  EXPECT_TRUE(child.has_value()) << child.error();
  return child ? child->wait() : 0xFFFFFFFF;
}

TEST(ExitStatus, RealChildrenMapToTheCodesTheSupervisorWords) {
  struct Case {
    const char* script;
    ExitCode expected;
  } cases[] = {
      {"exit 0", 0},
      {"exit 2", 2},
      {"exit 1", 1},
      {"exit 127", kStatusDllNotFound},
      {"kill -SEGV $$", kStatusAccessViolation},
      {"kill -BUS $$", kStatusAccessViolation},
      {"kill -ABRT $$", kStatusStackBufferOverrun},
      {"kill -TERM $$", kSignalStatusBase | SIGTERM},
      {"kill -KILL $$", kSignalStatusBase | SIGKILL},
  };
  for (const auto& c : cases) EXPECT_EQ(run_shell(c.script), c.expected) << c.script;
}

TEST(StartProcess, MissingProgramGivesTheSystemText) {
  auto child = start_process("/nonexistent/tavro", {});
  ASSERT_FALSE(child.has_value());
  EXPECT_EQ(child.error(), "No such file or directory");
}

TEST(StartProcess, OnlyTheStandardHandlesAreInherited) {
  int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec on purpose
  ASSERT_GE(leaked, 3);
  std::string check = "[ ! -e /proc/self/fd/" + std::to_string(leaked) + " ] && [ -e /proc/self/fd/2 ]";
  EXPECT_EQ(run_shell(check), 0u);
  ::close(leaked);
}

TEST(StartProcess, ChildGetsTheExtraSettingOnTopOfThisEnvironment) {
  ::setenv("TAVRO_TEST_KEPT", "kept", 1);
  ::setenv("FERNLOOK_READY_FILE", "stale", 1);
  EXPECT_EQ(run_shell("[ \"$TAVRO_TEST_KEPT\" = kept ] && [ \"$FERNLOOK_READY_FILE\" = '/tmp/a b' ]",
                      {{"FERNLOOK_READY_FILE", "/tmp/a b"}}),
            0u);
  ::unsetenv("TAVRO_TEST_KEPT");
  ::unsetenv("FERNLOOK_READY_FILE");
}

TEST(StartProcess, ChildStartsWithDefaultSignalHandling) {
  signal(SIGPIPE, SIG_IGN);
  // A shell that inherited an ignored SIGPIPE could not be killed by it.
  EXPECT_EQ(run_shell("kill -PIPE $$"), kSignalStatusBase | SIGPIPE);
  signal(SIGPIPE, SIG_DFL);
}

TEST(ChildProcess, WaitForGivesUpAfterTheTimeoutAndLeavesTheChildRunning) {
  auto child = start_process("/bin/sleep", {"30"});
  ASSERT_TRUE(child.has_value());
  EXPECT_EQ(child->wait_for(50ms), std::nullopt);
  EXPECT_EQ(::kill(child->pid(), 0), 0);
  ::kill(child->pid(), SIGKILL);
  EXPECT_EQ(child->wait_for(5s), kSignalStatusBase | SIGKILL);
}

// How a grandchild that ties its life to its parent with end_with_parent(parent) ends: the
// parent ends right after starting it, before the tie (`parent_ends_first`) or after it. This
// test process takes in the orphan, so that it can wait for it.
int grandchild_end(bool parent_ends_first) {
  EXPECT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int tied[2];
  EXPECT_EQ(::pipe(tied), 0);
  pid_t parent = ::fork();
  if (parent == 0) {
    pid_t self = ::getpid();
    if (::fork() == 0) {
      while (parent_ends_first && ::getppid() == self) ::usleep(1000);
      end_with_parent(self);
      (void)!::write(tied[1], "t", 1);
      ::sleep(10);
      ::_exit(0);
    }
    char byte;
    if (!parent_ends_first) (void)!::read(tied[0], &byte, 1);
    ::_exit(0);
  }
  ::close(tied[1]);
  int status = 0;
  EXPECT_EQ(::waitpid(parent, &status, 0), parent);
  pid_t grandchild = ::waitpid(-1, &status, 0);
  ::close(tied[0]);
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  EXPECT_GT(grandchild, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
}

TEST(EndWithParent, TheChildEndsWithItsParentAlsoWhenTheParentEndedBeforeTheTie) {
  EXPECT_EQ(grandchild_end(false), SIGKILL);
  EXPECT_EQ(grandchild_end(true), SIGKILL);
}

TEST(OwnPath, IsThisTestProgram) {
  auto path = own_executable_path();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->filename(), "os_tests");
  EXPECT_EQ(current_process_id(), static_cast<std::uint32_t>(::getpid()));
}

}  // namespace
}  // namespace tavro::os
