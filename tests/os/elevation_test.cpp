#include "os/elevation.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavro::os
