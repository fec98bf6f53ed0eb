#include "os/console_session.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <thread>

#include "os/process.h"

namespace tavro::os {
namespace {

TEST(DisplaySession, LocalDisplayNamesOnly) {
  struct Case {
    const char* display;
    std::optional<std::uint32_t> session;
  } cases[] = {
      {":0", 0},
      {":5", 5},
      {":5.0", 5},
      {":12.3", 12},
      {"unix:7", 7},
      {"unix:7.1", 7},
      {"", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
      {":5.", std::nullopt},
      {":5.a", std::nullopt},
      {":05", std::nullopt},
      {"localhost:10.0", std::nullopt},
      {"host:0", std::nullopt},
      {":-1", std::nullopt},
      {":4294967295", std::nullopt},
      {":99999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(display_session(c.display), c.session) << c.display;
}

TEST(ConsoleRecord, ParsesTheTwoDesktopsAndWhichTakesInput) {
  auto record = parse_console_record(
      "display=:5\ncookie=/var/lib/x/console.auth\nsecure-display=:6\nsecure-cookie=/var/lib/x/secure.auth\n"
      "input=secure\n");
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, (ConsoleRecord{":5", "/var/lib/x/console.auth", ":6", "/var/lib/x/secure.auth", true}));
  EXPECT_EQ(input_display(*record), ":6");
  record->secure_takes_input = false;
  EXPECT_EQ(input_display(*record), ":5");

  auto console_only = parse_console_record("display=:0\ncookie=/c\n");
  ASSERT_TRUE(console_only);
  EXPECT_FALSE(console_only->secure_takes_input);
  EXPECT_EQ(input_display(*console_only), ":0");
}

TEST(ConsoleRecord, RefusesWhatItCannotUse) {
  const char* cases[] = {
      "",  // no console display
      "cookie=/c\n",
      "display=host:0\ncookie=/c\n",  // not a local display
      "display=:0\nsecure-display=remote:1\n",
      "display=:0\ninput=secure\n",  // input on a secure display that is not there
      "display=:0\ninput=both\n",
      "display=:0\nowner=me\n",  // unknown line
      "display=:0\nno equals\n",
  };
  for (const char* text : cases) EXPECT_FALSE(parse_console_record(text)) << text;
}

TEST(ProcessSession, TheDisplayTheProcessStartedWith) {
  // A process's environment can be read once its program has started up (a loaded machine may
  // take seconds to get there).
  auto settled = [](pid_t pid, std::uint32_t expected) {
    for (int i = 0; i < 2000 && process_session(pid) != expected; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return process_session(pid);
  };
  auto child = start_process("/bin/sleep", {"5"}, {{"DISPLAY", ":37.0"}});
  ASSERT_TRUE(child);
  EXPECT_EQ(settled(child->pid(), 37), 37u);
  auto without = start_process("/usr/bin/env", {"-u", "DISPLAY", "/bin/sleep", "5"}, {{"DISPLAY", ":38"}});
  ASSERT_TRUE(without);
  // env replaces itself with sleep, which has no DISPLAY. Before env has started, the forked child
  // still carries this test's environment (which may lack DISPLAY too), so wait for sleep itself.
  auto runs_sleep = [](pid_t pid) {
    char target[PATH_MAX] = {};
    auto path = "/proc/" + std::to_string(pid) + "/exe";
    auto n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 && std::string_view(target, n).ends_with("/sleep");
  };
  for (int i = 0; i < 2000 && !runs_sleep(without->pid()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(runs_sleep(without->pid()));
  EXPECT_EQ(process_session(without->pid()), kNoConsoleSession);
  EXPECT_EQ(process_session(0), kNoConsoleSession);
  ::kill(child->pid(), SIGKILL);
  ::kill(without->pid(), SIGKILL);
  child->wait();
  without->wait();
}

}  // namespace
}  // namespace tavro::os
