#include "os/process_identity.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace tavro::os {
namespace {

using namespace std::chrono_literals;

TEST(ProcessStat, ReadsStateAndStartTimeAfterTheName) {
  struct Case {
    std::string text;
    std::optional<ProcessStat> expected;
  } cases[] = {
      {"42 (tavro) S 1 42 42 0 -1 4194560 1 0 0 0 0 0 0 0 20 0 1 0 98765 123 45", ProcessStat{'S', 98765}},
      // A name with blanks and parentheses of its own.
      {"7 (a) b (c)) Z 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 555 0 0", ProcessStat{'Z', 555}},
      {"7 (x) R 1 2 3", std::nullopt},                                           // cut short
      {"7 (x) RR 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 555 0 0", std::nullopt},  // no one-letter state
      {"7 (x) S 1 7 7 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 5x5 0 0", std::nullopt},
      {"no parenthesis", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_process_stat(c.text), c.expected) << c.text;
}

TEST(ProcessAlive, TheSameProcessOnlyAndNeverAZombie) {
  auto own = read_process_stat(::getpid());
  ASSERT_TRUE(own);
  EXPECT_TRUE(process_alive(::getpid(), own->start_time));
  EXPECT_FALSE(process_alive(::getpid(), own->start_time + 1));
  EXPECT_FALSE(process_alive(0, 0));

  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  auto stat = read_process_stat(child);
  ASSERT_TRUE(stat);
  // Not reaped yet: a zombie, which has ended.
  while (read_process_stat(child) && read_process_stat(child)->state != 'Z') std::this_thread::sleep_for(5ms);
  EXPECT_FALSE(process_alive(child, stat->start_time));
  EXPECT_EQ(signal_process(child, stat->start_time, SIGTERM), ESRCH);
  ::waitpid(child, nullptr, 0);
}

TEST(SignalProcess, ReachesExactlyTheRecordedProcess) {
  pid_t child = ::fork();
  if (child == 0) {
    ::pause();
    ::_exit(3);
  }
  auto stat = read_process_stat(child);
  ASSERT_TRUE(stat);
  EXPECT_EQ(signal_process(child, stat->start_time + 1, SIGTERM), ESRCH);
  EXPECT_EQ(signal_process(child, stat->start_time, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST(KillProcess, EndsItAndWaitsUntilItHasEnded) {
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGTERM, SIG_IGN);
    for (;;) ::pause();
  }
  int pidfd = open_process_descriptor(child);
  ASSERT_GE(pidfd, 0);
  EXPECT_TRUE(kill_process_and_wait(pidfd, 5s));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WNOHANG), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // Ended already: nothing to wait for, and no other process is reached.
  EXPECT_TRUE(kill_process_and_wait(pidfd, 5s));
  ::close(pidfd);
  EXPECT_EQ(open_process_descriptor(0), -1);
}

}  // namespace
}  // namespace tavro::os
