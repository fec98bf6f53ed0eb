#include "os/elevation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scoped_env.h"

namespace tavro::os {
namespace {

TEST(Elevation, ArgumentsTravelAsAnArrayWithTheUsersSettings) {
  testing::ScopedEnv env;
  env.set("DISPLAY", ":7").set("HOME", "/home/a b").unset("XAUTHORITY").set("TMPDIR", "/tmp/u");
  env.unset("ProgramFiles").unset("TAVRO_SYSTEM_FOLDER");
  auto argv = elevation_arguments("/opt/tavro/tavro", {"--screenshot", "/home/a b/shot.png", "x;y"});
  EXPECT_EQ(argv, (std::vector<std::string>{"/usr/bin/env", "DISPLAY=:7", "HOME=/home/a b", "TMPDIR=/tmp/u",
                                            "/opt/tavro/tavro", "--screenshot", "/home/a b/shot.png", "x;y"}));
}

TEST(Elevation, RootsFoldersAreNotTheAskingUsersToChoose) {
  testing::ScopedEnv env;
  env.set("DISPLAY", ":7").unset("HOME").set("XAUTHORITY", "/home/a/.Xauthority").unset("TMPDIR");
  env.set("ProgramFiles", "/home/a/programs").set("TAVRO_SYSTEM_FOLDER", "/home/a/system");
  env.set("PATH", "/home/a/bin:/usr/bin");
  auto argv = elevation_arguments("/opt/tavro/tavro", {"--install-helper"});
  EXPECT_EQ(argv, (std::vector<std::string>{"/usr/bin/env", "DISPLAY=:7", "XAUTHORITY=/home/a/.Xauthority",
                                            "/opt/tavro/tavro", "--install-helper"}));
}

TEST(Elevation, DeclinedPromptCodes) {
  EXPECT_TRUE(elevation_declined(126));
  EXPECT_TRUE(elevation_declined(kStatusDllNotFound));  // pkexec's 127
  EXPECT_FALSE(elevation_declined(0));
  EXPECT_FALSE(elevation_declined(1));
}

// pkexec's own first words, as it writes them when it cannot ask and when the user was asked.
TEST(Elevation, APromptThatCouldNotBeShownIsToldApartByWhatPkexecSaid) {
  struct Case {
    ExitCode code;
    const char* output;
    bool not_shown;
  } cases[] = {
      {kStatusDllNotFound,
       "Error getting authority: Error initializing authority: Could not connect: No such file or directory\n", true},
      {kStatusDllNotFound,
       "Error creating textual authentication agent: Error opening current controlling terminal for the process "
       "(`/dev/tty'): No such device or address\n",
       true},
      {kStatusDllNotFound, "Error executing command as another user: No authentication agent found.\n", true},
      {127, "Error getting authority: Error initializing authority\n", true},
      {kStatusDllNotFound,
       "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n", false},
      {126, "Error executing command as another user: Request dismissed\n", false},
      {kStatusDllNotFound, "", false},
      // Once the program runs, its own words and code count, whatever they say.
      {1, "Error getting authority\n", false},
      {0, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(prompt_not_shown(c.code, c.output), c.not_shown) << c.output;
}

TEST(Elevation, TheElevatedRunsErrorOutputPassesThroughAndItsBeginningIsKept) {
  testing::ScopedEnv env;
  env.set("PATH", "/usr/bin:/bin");
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  auto child =
      start_process("/bin/sh", {"-c", "printf 'Error getting authority: x\\n' >&2; exit 127"}, {}, false, pipe_ends[1]);
  ::close(pipe_ends[1]);
  ASSERT_TRUE(child.has_value());
  ElevatedChild elevated(std::move(*child), pipe_ends[0]);
  EXPECT_EQ(elevated.wait(), kStatusDllNotFound);
  EXPECT_EQ(elevated.first_error_output(), "Error getting authority: x\n");
}

}  // namespace
}  // namespace tavro::os
