#include "helper/elevated.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "helper/auto_setup.h"
#include "os/environment.h"
#include "os/system_folder.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavro::helper {
namespace {

using namespace std::chrono_literals;
using testing::read_text;

void write_script(const std::filesystem::path& path, const std::string& body) {
  testing::write_text(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
}

class ElevatedActions : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_ / "bin");
    // The fake prompt notes that it was asked, then runs what it was given (or declines).
    write_script(dir_ / "bin" / "pkexec", "echo asked > " + (dir_ / "asked").string() +
                                              "\n[ -n \"$FAKE_PKEXEC_EXIT\" ] && exit $FAKE_PKEXEC_EXIT\nexec \"$@\"");
    write_script(dir_ / "program", "echo \"$@\" > " + (dir_ / "ran").string() + "\nexit ${PROGRAM_EXIT:-0}");
    env_.set("PATH", (dir_ / "bin").string() + ":/usr/bin:/bin").set(os::kSystemFolderVariable, "/srv/system");
    env_.set("TMPDIR", dir_.path().string());
    env_.unset("FAKE_PKEXEC_EXIT").unset("PROGRAM_EXIT");
  }

  std::optional<std::string> run(ElevationRoute route, std::chrono::milliseconds wait = 10s) {
    return run_elevated_program(dir_ / "program", "--install-helper", route, wait);
  }

  testing::TempDir dir_;
  testing::ScopedEnv env_;
};

TEST_F(ElevatedActions, AProcessWithTheRightsStartsTheProgramItself) {
  EXPECT_EQ(elevation_route(true), ElevationRoute::Direct);
  EXPECT_EQ(elevation_route(false), ElevationRoute::Prompt);
  // A prompt that would refuse is never asked.
  env_.set("FAKE_PKEXEC_EXIT", "127");
  EXPECT_EQ(run(ElevationRoute::Direct), std::nullopt);
  EXPECT_EQ(read_text(dir_ / "ran"), "--install-helper\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "asked"));
}

TEST_F(ElevatedActions, ThePromptRoute) {
  EXPECT_EQ(run(ElevationRoute::Prompt), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "asked"));
  EXPECT_EQ(read_text(dir_ / "ran"), "--install-helper\n");
  env_.set("FAKE_PKEXEC_EXIT", "126");
  EXPECT_EQ(run(ElevationRoute::Prompt), kElevationDeclined);
  env_.set("FAKE_PKEXEC_EXIT", "127");
  EXPECT_EQ(run(ElevationRoute::Prompt), kElevationDeclined);
  EXPECT_EQ(relaunch_as_admin({"--drawing", "software"}), (RelaunchRefusal{kElevationDeclined}));
}

TEST_F(ElevatedActions, APromptThatCouldNotBeShownSaysSo) {
  // As pkexec does without a polkit agent and without a terminal to ask on.
  write_script(dir_ / "bin" / "pkexec",
               "echo \"Error creating textual authentication agent: Error opening current controlling terminal for "
               "the process (\\`/dev/tty'): No such device or address\" >&2\nexit 127");
  EXPECT_EQ(run(ElevationRoute::Prompt), kPromptNotShown);
  EXPECT_EQ(relaunch_as_admin({"--drawing", "software"}), (RelaunchRefusal{kPromptNotShown, true}));
  EXPECT_NE(read_text(dir_ / "TAVRO-log.txt")
                .find("] helper: can't ask for admin rights: no polkit agent could show "
                      "the prompt\n"),
            std::string::npos);
}

TEST_F(ElevatedActions, AFailedOrHangingRunPointsAtTheAskingUsersOwnLog) {
  // The temporary folder's log, where the elevated run copies its lines; not root's own.
  const std::string failed = "The helper setup failed. See TAVRO-log.txt in " + dir_.path().string() + ".";
  env_.set("PROGRAM_EXIT", "1");
  EXPECT_EQ(run(ElevationRoute::Direct), failed);
  EXPECT_EQ(run(ElevationRoute::Prompt), failed);
  env_.unset("PROGRAM_EXIT");
  // Its output goes elsewhere, so nothing waits for the run that is left behind.
  write_script(dir_ / "program", "exec sleep 3 >/dev/null 2>&1 </dev/null");
  EXPECT_EQ(run(ElevationRoute::Direct, 100ms), failed);
}

TEST_F(ElevatedActions, WithoutPkexecTheTextAndTheLogSaySo) {
  std::filesystem::create_directory(dir_ / "empty");
  env_.set("PATH", (dir_ / "empty").string());
  EXPECT_EQ(run(ElevationRoute::Prompt), kPkexecMissing);
  EXPECT_EQ(relaunch_as_admin({"--drawing", "software"}), (RelaunchRefusal{kPkexecMissing, true}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ran"));
  EXPECT_NE(read_text(dir_ / "TAVRO-log.txt").find("] helper: can't ask for admin rights: pkexec isn't installed\n"),
            std::string::npos);
  // A pkexec that is there but that this user may not run is no missing one.
  write_script(dir_ / "empty" / "pkexec", "exit 0");
  ::chmod((dir_ / "empty" / "pkexec").c_str(), 0644);
  EXPECT_EQ(run(ElevationRoute::Prompt), kPkexecMissing);
  ::chmod((dir_ / "empty" / "pkexec").c_str(), 0755);
  EXPECT_EQ(run(ElevationRoute::Prompt), std::nullopt);
}

TEST(ElevatedRun, EndsAndTheirTexts) {
  using enum ElevatedRunEnd;
  struct Case {
    ElevationRoute route;
    std::optional<os::ExitCode> code;
    ElevatedRunEnd end;
    const char* first_error_output = "";
  };
  const Case cases[] = {
      {ElevationRoute::Prompt, 0, Succeeded},
      {ElevationRoute::Prompt, 126, Declined},
      {ElevationRoute::Prompt, os::kStatusDllNotFound, Declined},  // pkexec's 127: not allowed
      {ElevationRoute::Prompt, os::kStatusDllNotFound, PromptNotShown, "Error getting authority: x\n"},
      {ElevationRoute::Direct, os::kStatusDllNotFound, Failed, "Error getting authority: x\n"},
      {ElevationRoute::Prompt, 1, Failed},
      {ElevationRoute::Prompt, std::nullopt, Failed},
      {ElevationRoute::Direct, 0, Succeeded},
      {ElevationRoute::Direct, 126, Failed},
      {ElevationRoute::Direct, std::nullopt, Failed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(elevated_run_end(c.route, c.code, c.first_error_output), c.end)
        << static_cast<int>(c.route) << " " << c.code.value_or(999);
  }
  EXPECT_EQ(elevated_run_text(Succeeded, "/tmp/u"), std::nullopt);
  EXPECT_EQ(elevated_run_text(Declined, "/tmp/u"), "Windows didn't give admin rights (the prompt was declined).");
  EXPECT_EQ(elevated_run_text(PromptNotShown, "/tmp/u"),
            "Couldn't ask for admin rights: no polkit agent could show the prompt.");
  EXPECT_EQ(unstarted_prompt_text(os::ElevationFailure::PkexecMissing),
            "Couldn't ask for admin rights: pkexec isn't installed.");
  EXPECT_EQ(unstarted_prompt_text(os::ElevationFailure::NotStarted), kElevationDeclined);
  EXPECT_EQ(elevated_run_text(Failed, "/tmp/u"), "The helper setup failed. See TAVRO-log.txt in /tmp/u.");
}

TEST(HelperSetupThread, WithoutAdminRightsItLeavesNothingToShow) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) ::_exit(2);
    auto status = make_helper_status();
    status->with([](HelperStatus& value) { value = {.busy = false, .message = "old"}; });
    helper_setup_thread(status);
    HelperStatus after = status->snapshot();
    ::_exit(!after.busy && after.message.empty() ? 0 : 1);
  }
  int exit_status = 0;
  ::waitpid(child, &exit_status, 0);
  EXPECT_EQ(WEXITSTATUS(exit_status), 0);
}

}  // namespace
}  // namespace tavro::helper
