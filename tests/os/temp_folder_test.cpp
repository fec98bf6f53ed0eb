#include "os/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavro::os {
namespace {

TEST(TempFolder, TmpdirWhenSetAndNotEmptyElseTheUsersOwnUnderTmp) {
  testing::ScopedEnv env;
  env.unset("PKEXEC_UID").unset("SUDO_UID");
  env.set("TMPDIR", "/var/tmp/x");
  EXPECT_EQ(temp_folder(), "/var/tmp/x");
  std::filesystem::path own = "/tmp/TAVRO-" + std::to_string(::geteuid());
  env.set("TMPDIR", "");
  EXPECT_EQ(temp_folder(), own);
  env.unset("TMPDIR");
  EXPECT_EQ(temp_folder(), own);
}

TEST(TempFolder, AnElevatedRunUsesTheFolderOfTheUserWhoAsked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  testing::ScopedEnv env;
  env.unset("TMPDIR").unset("SUDO_UID").set("PKEXEC_UID", "65534");
  EXPECT_EQ(temp_folder(), "/tmp/TAVRO-65534");
}

// Each case prepares what lies at the folder's place before the check.
TEST(OwnFolderReady, MadeWhenMissingAndOnlyAPrivateFolderOfTheOwnerCounts) {
  const FileOwner me = process_owner();
  const FileOwner other{me.uid + 1, me.gid};
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& at, const std::filesystem::path& beside)> prepare;
    FileOwner owner;
    bool ready;
  } cases[] = {
      {"missing", [](auto&, auto&) {}, me, true},
      {"own and private", [](auto& at, auto&) { ::mkdir(at.c_str(), 0700); }, me, true},
      {"own, readable by others",
       [](auto& at, auto&) {
         ::mkdir(at.c_str(), 0755);
         ::chmod(at.c_str(), 0755);
       },
       me, true},
      {"writable by the group",
       [](auto& at, auto&) {
         ::mkdir(at.c_str(), 0700);
         ::chmod(at.c_str(), 0770);
       },
       me, false},
      {"writable by everyone",
       [](auto& at, auto&) {
         ::mkdir(at.c_str(), 0700);
         ::chmod(at.c_str(), 01777);
       },
       me, false},
      {"another user's", [](auto& at, auto&) { ::mkdir(at.c_str(), 0700); }, other, false},
      {"a link to an own folder",
       [](auto& at, auto& beside) {
         ::mkdir(beside.c_str(), 0700);
         ::symlink(beside.c_str(), at.c_str());
       },
       me, false},
      {"a file", [](auto& at, auto&) { testing::write_text(at, "x"); }, me, false},
  };
  for (const Case& c : cases) {
    testing::TempDir shared;
    std::filesystem::path at = shared / "TAVRO-1000", beside = shared / "elsewhere";
    c.prepare(at, beside);
    EXPECT_EQ(own_folder_ready(at, c.owner), c.ready) << c.what;
    if (std::string(c.what) == "missing") {
      struct stat info {};
      ASSERT_EQ(::lstat(at.c_str(), &info), 0);
      EXPECT_TRUE(S_ISDIR(info.st_mode));
      EXPECT_EQ(info.st_mode & 07777, 0700u);
    }
  }
}

}  // namespace
}  // namespace tavro::os
