#include "os/invoking_user.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scoped_env.h"

namespace tavro::os {
namespace {

using testing::ScopedEnv;

TEST(ElevatingUserId, RootActsForTheUserPkexecOrSudoNames) {
  using Value = std::optional<std::string>;
  struct Case {
    uid_t effective;
    Value pkexec, sudo;
    std::optional<uid_t> expected;
  } cases[] = {
      {0, "1000", std::nullopt, 1000},
      {0, std::nullopt, "1001", 1001},
      {0, "1000", "1001", 1000},  // pkexec's word wins
      {0, std::nullopt, std::nullopt, std::nullopt},
      {1000, "1001", "1002", std::nullopt},  // only a root run acts for someone else
      {0, "0", "1001", std::nullopt},        // set by pkexec run from root: root itself
      {0, "", "1001", std::nullopt},
      {0, "abc", std::nullopt, std::nullopt},
      {0, "1000x", std::nullopt, std::nullopt},
      {0, " 1000", std::nullopt, std::nullopt},
      {0, "+1000", std::nullopt, std::nullopt},
      {0, "-1", std::nullopt, std::nullopt},
      {0, "4294967295", std::nullopt, std::nullopt},  // (uid_t)-1: "no change" to chown
      {0, "99999999999999999999", std::nullopt, std::nullopt},
      {0, "65534", std::nullopt, 65534},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(elevating_user_id(c.effective, c.pkexec, c.sudo), c.expected)
        << c.effective << " " << c.pkexec.value_or("(unset)") << " " << c.sudo.value_or("(unset)");
  }
}

TEST(InvokingUser, WithoutElevationItIsTheProcessItself) {
  ScopedEnv env;
  env.unset("PKEXEC_UID").unset("SUDO_UID");
  InvokingUser user = invoking_user();
  EXPECT_EQ(user.owner, process_owner());
  EXPECT_FALSE(user.elevated_for_them);
  EXPECT_EQ(invoking_user_owner(), process_owner());
}

class ElevatedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  }
  ScopedEnv env;
};

TEST_F(ElevatedRun, RootWithPkexecUidActsForThatUserWithTheirDatabaseEntry) {
  env.set("PKEXEC_UID", "65534").set("SUDO_UID", "0").set("HOME", "/root");
  InvokingUser user = invoking_user();
  EXPECT_TRUE(user.elevated_for_them);
  EXPECT_EQ(user.owner, (FileOwner{65534, 65534}));
  EXPECT_EQ(user.home, std::filesystem::path("/nonexistent"));  // nobody's entry, not $HOME
  EXPECT_EQ(invoking_user_owner(), (FileOwner{65534, 65534}));
}

TEST_F(ElevatedRun, AUidWithoutADatabaseEntryLeavesTheProcessItself) {
  env.set("PKEXEC_UID", "3999999999").unset("SUDO_UID");
  EXPECT_FALSE(invoking_user().elevated_for_them);
  EXPECT_EQ(invoking_user_owner(), process_owner());
}

}  // namespace
}  // namespace tavro::os
