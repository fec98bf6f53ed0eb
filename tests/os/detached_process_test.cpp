#include "os/detached_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "os/process_identity.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tavro::os {
namespace {

using namespace std::chrono_literals;

TEST(HeldProcess, RunsOnlyOnceReleasedApartFromItsStarter) {
  testing::TempDir dir;
  auto out = dir / "out";
  // Written whole under another name and renamed: once there, the file is complete.
  std::string script = "{ echo \"$$ $PPID $(cut -d' ' -f6 /proc/$$/stat) $ONLY\"; cd -P . && pwd; } > " + out.string() +
                       ".part && mv " + out.string() + ".part " + out.string() + "; sleep 30";
  auto held = HeldProcess::start({"/bin/sh", "-c", script}, {"ONLY=this", "PATH=/usr/bin:/bin"});
  ASSERT_TRUE(held);
  pid_t pid = held->pid();
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(std::filesystem::exists(out));  // still held
  EXPECT_EQ(held->release(), 0);
  ASSERT_TRUE(testing::wait_until([&] { return std::filesystem::exists(out); }));
  std::string text = testing::read_text(out);
  std::istringstream fields(text);
  pid_t own = 0, parent = 0, session = 0;
  std::string only, folder;
  fields >> own >> parent >> session >> only >> folder;
  EXPECT_EQ(own, pid);
  EXPECT_NE(parent, ::getpid());    // nobody's child here
  EXPECT_NE(session, ::getsid(0));  // a session of its own, without a terminal
  EXPECT_EQ(only, "this");          // only the given environment
  EXPECT_EQ(folder, "/");
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  auto stat = read_process_stat(pid);
  ASSERT_TRUE(stat);
  EXPECT_EQ(signal_process(pid, stat->start_time, SIGKILL), 0);
}

TEST(HeldProcess, ReportsAProgramThatCannotStartAndNeverRunsAnUnreleasedOne) {
  auto missing = HeldProcess::start({"/nonexistent/program"}, {});
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->release(), ENOENT);

  testing::TempDir dir;
  pid_t pid = 0;
  {
    auto held = HeldProcess::start({"/bin/sh", "-c", "touch " + (dir / "ran").string()}, {});
    ASSERT_TRUE(held);
    pid = held->pid();
  }
  // Ended (gone, or a zombie not yet reaped by whoever adopted it), it has nothing left to write.
  ASSERT_TRUE(testing::wait_until([pid] {
    auto stat = read_process_stat(pid);
    return !stat || stat->state == 'Z';
  }));
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

}  // namespace
}  // namespace tavro::os
