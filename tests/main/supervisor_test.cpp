#include "main/supervisor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "main/supervisor_host.h"
#include "support/temp_dir.h"

namespace tavro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One scripted window process: how it ends and whether it wrote its ready file first.
struct ScriptedChild {
  ChildOutcome outcome;
  bool shows_window = false;
};

class FakeHost final : public SupervisorHost {
 public:
  bool admin = true;
  std::optional<helper::RelaunchRefusal> relaunch_error;
  std::expected<std::filesystem::path, std::string> program = std::filesystem::path("/opt/TAVRO/tavro");
  std::deque<ScriptedChild> children;

  std::vector<std::string> logs;
  std::vector<std::string> boxes;
  std::vector<std::vector<std::string>> relaunches;
  std::vector<std::vector<std::string>> started;
  std::vector<std::string> events;
  bool rotated = false;

  void rotate_log() override { rotated = true; }
  void log(const std::string& message) override { logs.push_back(message); }
  void show_error(const std::string& text) override {
    logs.push_back(text);
    boxes.push_back(text);
  }
  std::filesystem::path log_path() override { return "/tmp/TAVRO-log.txt"; }
  bool is_admin() override { return admin; }
  std::optional<helper::RelaunchRefusal> relaunch_as_admin(const std::vector<std::string>& arguments) override {
    relaunches.push_back(arguments);
    return relaunch_error;
  }
  std::expected<std::filesystem::path, std::string> own_path() override { return program; }
  std::filesystem::path ready_file(Renderer renderer) override { return ready_file_path("/tmp", 4242, renderer); }
  bool delete_file(const std::filesystem::path& path) override {
    events.push_back("delete " + path.filename().string());
    return existing.erase(path) > 0;
  }
  ChildOutcome run_window_child(const std::filesystem::path& program_path, const std::vector<std::string>& arguments,
                                const std::filesystem::path& ready) override {
    EXPECT_EQ(program_path, "/opt/TAVRO/tavro");
    events.push_back("run " + ready.filename().string());
    started.push_back(arguments);
    ScriptedChild child = children.front();
    children.pop_front();
    if (child.shows_window) existing.insert(ready);
    return child.outcome;
  }

 private:
  std::set<std::filesystem::path> existing;
};

const ArgumentList kArguments{"/home/u/tavro", "--verbose"};

TEST(Supervisor, StartLineThenCardProcessWithTheReadyFile) {
  FakeHost host;
  host.children = {{os::ExitCode{0}, true}};
  EXPECT_EQ(run_supervisor(kArguments, host), 0);
  EXPECT_TRUE(host.rotated);
  EXPECT_EQ(host.logs.front(), "TAVRO 1.1.0 starting: /home/u/tavro --verbose");
  EXPECT_THAT(host.started, ElementsAre(ElementsAre("--verbose", "--drawing", "card")));
  EXPECT_THAT(host.events,
              ElementsAre("delete TAVRO-ready-4242-card", "run TAVRO-ready-4242-card", "delete TAVRO-ready-4242-card"));
  EXPECT_TRUE(host.boxes.empty());
}

TEST(Supervisor, ChildEndingWithZeroEndsAtOnceEvenWithoutAWindow) {
  FakeHost host;
  host.children = {{os::ExitCode{0}, false}, {os::ExitCode{0}, false}};
  EXPECT_EQ(run_supervisor(kArguments, host), 0);
  EXPECT_EQ(host.started.size(), 1u);
  EXPECT_TRUE(host.boxes.empty());
}

TEST(Supervisor, CrashAfterTheWindowShowedGivesOneBoxAndNoOtherRenderer) {
  FakeHost host;
  host.children = {{os::ExitCode{0xC0000005}, true}};
  EXPECT_EQ(run_supervisor(kArguments, host), 1);
  EXPECT_EQ(host.started.size(), 1u);
  EXPECT_THAT(host.logs, ::testing::Contains("graphics card stopped: crashed inside the graphics driver (0xC0000005)"));
  EXPECT_THAT(host.boxes, ElementsAre("TAVRO stopped unexpectedly (crashed inside the graphics driver "
                                      "(0xC0000005)).\n\nDetails were saved to /tmp/TAVRO-log.txt"));
}

TEST(Supervisor, ThreeFailuresBeforeAWindowGiveTheSummaryBox) {
  FakeHost host;
  host.children = {{os::ExitCode{2}}, {os::ExitCode{0xC0000409}}, {os::ExitCode{1}}};
  EXPECT_EQ(run_supervisor(kArguments, host), 1);
  EXPECT_THAT(host.started, ElementsAre(ElementsAre("--verbose", "--drawing", "card"),
                                        ElementsAre("--verbose", "--drawing", "software"),
                                        ElementsAre("--verbose", "--drawing", "opengl")));
  EXPECT_THAT(host.boxes,
              ElementsAre("TAVRO could not open its window on this PC.\n\n"
                          "\u2022 graphics card: the window could not be created (see the log)\n"
                          "\u2022 software drawing: stopped itself after an error (0xC0000409)\n"
                          "\u2022 OpenGL: ended with code 0x00000001\n\n"
                          "Updating the graphics driver usually fixes this. Details were saved to /tmp/TAVRO-log.txt"));
}

TEST(Supervisor, ChildThatCannotStartIsListedAndTheNextOneTried) {
  FakeHost host;
  host.children = {{StartFailure{"Permission denied"}}, {os::ExitCode{0}, true}};
  EXPECT_EQ(run_supervisor(kArguments, host), 0);
  EXPECT_THAT(host.logs, ::testing::Contains("graphics card stopped: could not start: Permission denied"));
  EXPECT_EQ(host.started.size(), 2u);
}

TEST(Supervisor, WithoutAdminRightsItAsksAndStartsNoWindowProcess) {
  FakeHost host;
  host.admin = false;
  ArgumentList arguments{"/home/u/tavro", "--drawing", "x", "a b"};
  EXPECT_EQ(run_supervisor(arguments, host), 0);
  EXPECT_THAT(host.relaunches, ElementsAre(ElementsAre("--drawing", "x", "a b")));
  EXPECT_TRUE(host.started.empty());
  EXPECT_EQ(host.logs.at(1), "not admin: asking Windows for admin rights");
  EXPECT_TRUE(host.boxes.empty());
}

TEST(Supervisor, DeclinedElevationIsLoggedThenExplainedAndEndsWithZero) {
  FakeHost host;
  host.admin = false;
  host.relaunch_error = helper::RelaunchRefusal{"Windows didn't give admin rights (the prompt was declined)."};
  EXPECT_EQ(run_supervisor(kArguments, host), 0);
  EXPECT_EQ(host.logs.at(2), "Windows didn't give admin rights (the prompt was declined).");
  EXPECT_THAT(host.boxes, ElementsAre("TAVRO needs administrator rights to give remote support.\n\n"
                                      "Please open TAVRO again and click Yes when Windows asks."));
  EXPECT_TRUE(host.started.empty());
}

TEST(Supervisor, AnElevationThatCouldNotAskSaysWhyInTheBox) {
  for (const char* reason : {"Couldn't ask for admin rights: pkexec isn't installed.",
                             "Couldn't ask for admin rights: no polkit agent could show the prompt."}) {
    FakeHost host;
    host.admin = false;
    host.relaunch_error = helper::RelaunchRefusal{reason, true};
    EXPECT_EQ(run_supervisor(kArguments, host), 0);
    EXPECT_EQ(host.logs.at(2), reason);
    EXPECT_THAT(host.boxes, ElementsAre("TAVRO needs administrator rights to give remote support.\n\n"
                                        "Please open TAVRO again and click Yes when Windows asks.\n\n" +
                                        std::string(reason)));
    EXPECT_TRUE(host.started.empty());
  }
}

TEST(Supervisor, ScreenshotSwitchSkipsElevationEvenWithoutAPath) {
  FakeHost host;
  host.admin = false;
  host.children = {{os::ExitCode{0}, true}};
  EXPECT_EQ(run_supervisor({"/home/u/tavro", "--screenshot"}, host), 0);
  EXPECT_TRUE(host.relaunches.empty());
  EXPECT_THAT(host.started, ElementsAre(ElementsAre("--screenshot", "--drawing", "card")));
}

TEST(Supervisor, OwnFileNotFoundGivesABoxAndZero) {
  FakeHost host;
  host.program = std::unexpected(std::string("No such file or directory"));
  EXPECT_EQ(run_supervisor(kArguments, host), 0);
  EXPECT_THAT(host.boxes, ElementsAre("TAVRO could not find its own file: No such file or directory"));
  EXPECT_TRUE(host.started.empty());
}

TEST(ReadyFile, NameCarriesThePidAndTheShortName) {
  EXPECT_EQ(ready_file_path("/tmp/u", 77, Renderer::Opengl), "/tmp/u/TAVRO-ready-77-opengl");
}

TEST(LogRotation, OnlyAFileLargerThanHalfAMebibyteIsDeleted) {
  testing::TempDir dir;
  auto log = dir / "TAVRO-log.txt";
  testing::write_text(log, std::string(524288, 'x'));
  rotate_log_file(log);
  EXPECT_TRUE(std::filesystem::exists(log));
  testing::write_text(log, std::string(524289, 'x'));
  rotate_log_file(log);
  EXPECT_FALSE(std::filesystem::exists(log));
  rotate_log_file(log);  // missing: nothing happens
}

}  // namespace
}  // namespace tavro
