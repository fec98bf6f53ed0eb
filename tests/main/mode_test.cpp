#include "main/mode.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

ModeChoice window(Renderer renderer) { return {ModeKind::WindowProcess, renderer}; }
constexpr ModeChoice kSupervisor{ModeKind::Supervisor};

TEST(ChooseMode, Table) {
  struct Case {
    ArgumentList arguments;
    ModeChoice expected;
  } cases[] = {
      {{"tavro"}, kSupervisor},
      {{}, kSupervisor},
      {{"tavro", "--service"}, {ModeKind::Service}},
      {{"tavro", "--desktop-agent", "x"}, {ModeKind::DesktopAgent}},
      {{"tavro", "--install-helper"}, {ModeKind::InstallHelper}},
      {{"tavro", "--uninstall-helper"}, {ModeKind::UninstallHelper}},
      // helper switches count only right after the program path
      {{"tavro", "x", "--service"}, kSupervisor},
      {{"tavro", "x", "--service", "--drawing", "opengl"}, window(Renderer::Opengl)},
      {{"--service"}, kSupervisor},
      {{"tavro", "--drawing", "card"}, window(Renderer::Card)},
      {{"tavro", "a", "--drawing", "software", "b"}, window(Renderer::Software)},
      {{"tavro", "--service", "--drawing", "card"}, {ModeKind::Service}},
      // only the first "--drawing" counts
      {{"tavro", "--drawing", "Card"}, kSupervisor},
      {{"tavro", "--drawing"}, kSupervisor},
      {{"tavro", "--drawing", ""}, kSupervisor},
      {{"tavro", "--drawing", "vulkan", "--drawing", "card"}, kSupervisor},
      {{"tavro", "--drawing=card"}, kSupervisor},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.arguments) shown += "[" + a + "]";
    EXPECT_EQ(choose_mode(c.arguments), c.expected) << shown;
  }
}

TEST(ScreenshotPath, ArgumentAfterTheFirstSwitch) {
  EXPECT_EQ(screenshot_path({"tavro", "--screenshot", "a.png", "--screenshot", "b.png"}), "a.png");
  EXPECT_EQ(screenshot_path({"tavro", "--drawing", "card", "--screenshot", "--drawing"}), "--drawing");
  EXPECT_EQ(screenshot_path({"tavro", "--screenshot"}), std::nullopt);
  // The pair a supervisor appends to a "--screenshot" typed without a path is no path.
  EXPECT_EQ(screenshot_path({"tavro", "--screenshot", "--drawing", "card"}), std::nullopt);
  EXPECT_EQ(screenshot_path({"tavro", "x", "--screenshot", "--drawing", "opengl"}), std::nullopt);
  EXPECT_EQ(screenshot_path({"tavro", "--screenshot", "--drawing", "card", "x"}), "--drawing");
  EXPECT_EQ(screenshot_path({"tavro", "--screenshot", "--drawing", "vulkan"}), "--drawing");
  EXPECT_EQ(screenshot_path({"tavro"}), std::nullopt);
  EXPECT_TRUE(has_screenshot_switch({"tavro", "--screenshot"}));
  EXPECT_FALSE(has_screenshot_switch({"tavro", "--screenshot=a.png"}));
}

TEST(WindowProcessArguments, DrawingPairsAndLoneDrawingsAreDroppedThenTheRendererAppended) {
  struct Case {
    ArgumentList supervisor;
    std::vector<std::string> child;
  } cases[] = {
      {{"tavro"}, {"--drawing", "card"}},
      {{"tavro", "--screenshot"}, {"--screenshot", "--drawing", "card"}},
      {{"tavro", "--screenshot", "/tmp/a b.png"}, {"--screenshot", "/tmp/a b.png", "--drawing", "card"}},
      // Only a renderer's short name after "--drawing" goes with it; any other word stays.
      {{"tavro", "--drawing", "--screenshot", "out.png"}, {"--screenshot", "out.png", "--drawing", "card"}},
      {{"tavro", "--drawing", "vulkan", "x"}, {"vulkan", "x", "--drawing", "card"}},
      {{"tavro", "--drawing", "", "x"}, {"", "x", "--drawing", "card"}},
      {{"tavro", "x", "--drawing", "Card", "--drawing", "opengl", "y"}, {"x", "Card", "y", "--drawing", "card"}},
      {{"tavro", "--drawing", "--drawing", "card"}, {"--drawing", "card"}},
      {{"tavro", "x", "--drawing"}, {"x", "--drawing", "card"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window_process_arguments(c.supervisor, Renderer::Card), c.child);
    // The child is a window process for exactly the renderer the supervisor meant.
    ArgumentList child_argv{"tavro"};
    child_argv.insert(child_argv.end(), c.child.begin(), c.child.end());
    EXPECT_EQ(choose_mode(child_argv), window(Renderer::Card));
    EXPECT_EQ(screenshot_path(child_argv), screenshot_path(c.supervisor));
  }
}

TEST(Renderer, NamesInTryOrder) {
  std::vector<std::string> shorts, longs;
  for (Renderer r : kRenderersInOrder) {
    shorts.emplace_back(short_name(r));
    longs.emplace_back(long_name(r));
    EXPECT_EQ(renderer_from_short_name(short_name(r)), r);
  }
  EXPECT_EQ(shorts, (std::vector<std::string>{"card", "software", "opengl"}));
  EXPECT_EQ(longs, (std::vector<std::string>{"graphics card", "software drawing", "OpenGL"}));
}

}  // namespace
}  // namespace tavro
