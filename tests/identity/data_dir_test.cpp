#include "identity/data_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavro::identity {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(DataDir, AppDataBeforeHomeAndNoneWithoutEither) {
  TempDir appdata, home;
  ScopedEnv env;
  env.set("APPDATA", appdata.path().string()).set("HOME", home.path().string());
  EXPECT_EQ(data_dir(), appdata / "TAVRO");
  env.unset("APPDATA");
  EXPECT_EQ(data_dir(), home / "TAVRO");
  env.unset("HOME");
  EXPECT_EQ(data_dir(), std::nullopt);
  env.set("APPDATA", "");
  EXPECT_EQ(data_dir(), std::filesystem::path("TAVRO"));     // an empty value is used as it comes
  EXPECT_FALSE(std::filesystem::exists(appdata / "TAVRO"));  // finding it creates nothing
}

TEST(DataDir, OlderFolderIsTakenOverOnceWhenTheNewOneIsMissing) {
  TempDir home;
  ScopedEnv env;
  env.unset("APPDATA").set("HOME", home.path().string());
  std::filesystem::create_directory(home / "Fernlook");
  testing::write_text(home / "Fernlook" / "identity.key", "old key");

  EXPECT_EQ(data_dir(), home / "TAVRO");
  EXPECT_FALSE(std::filesystem::exists(home / "Fernlook"));
  EXPECT_EQ(testing::read_text(home / "TAVRO" / "identity.key"), "old key");

  // With both present the newer folder wins and the older one stays.
  std::filesystem::create_directory(home / "Fernlook");
  EXPECT_EQ(data_dir(), home / "TAVRO");
  EXPECT_TRUE(std::filesystem::exists(home / "Fernlook"));
}

}  // namespace
}  // namespace tavro::identity

namespace tavro::identity {
namespace {

TEST(DataDir, AnElevatedRunUsesTheInvokingUsersHomeFromTheUserDatabase) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  testing::ScopedEnv env;
  env.unset("APPDATA").set("HOME", "/root").unset("PKEXEC_UID").set("SUDO_UID", "65534");
  EXPECT_EQ(data_dir(), std::filesystem::path("/nonexistent/TAVRO"));  // nobody's home, not root's
  env.set("PKEXEC_UID", "65534");
  EXPECT_EQ(data_dir(), std::filesystem::path("/nonexistent/TAVRO"));
  testing::TempDir appdata;
  env.set("APPDATA", appdata.path().string());
  EXPECT_EQ(data_dir(), appdata / "TAVRO");
}

}  // namespace
}  // namespace tavro::identity
