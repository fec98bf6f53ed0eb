#include "ui/shell/screenshot_mode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "ui/shell/no_drawing_layer.h"

namespace tavro::ui {
namespace {

RgbaImage small_picture() { return {2, 2, std::vector<std::uint8_t>(16, 200)}; }

class ScreenshotSteps : public ::testing::Test {
 protected:
  testing::TempDir scratch;
  std::filesystem::path folder = scratch.path();
  NoDrawingLayer layer{8192};
  // An event type nothing listens for.
  GuiContext context{layer, std::make_shared<WakeUp>(0)};
};

TEST_F(ScreenshotSteps, AsksOnceAtFrame120ThenClosesAfterTheSave) {
  ScreenshotState state{folder / "new" / "shot.PNG"};
  for (std::uint64_t frame = 1; frame < kScreenshotAfterFrames; ++frame) {
    run_screenshot_steps(state, frame, context);
    EXPECT_TRUE(context.next_frame_at().has_value()) << frame;
    WindowCommands commands = context.take_commands();
    ASSERT_FALSE(commands.screenshot) << frame;
    ASSERT_FALSE(commands.close) << frame;
    context.forget_repaint_requests();
  }
  run_screenshot_steps(state, kScreenshotAfterFrames, context);
  WindowCommands asked = context.take_commands();
  ASSERT_TRUE(asked.screenshot);
  EXPECT_FALSE(asked.close);

  // Frames that pass before the picture arrives ask for nothing more.
  run_screenshot_steps(state, kScreenshotAfterFrames + 1, context);
  WindowCommands waiting = context.take_commands();
  EXPECT_FALSE(waiting.screenshot);
  EXPECT_FALSE(waiting.close);

  asked.screenshot(small_picture());
  EXPECT_TRUE(std::filesystem::exists(folder / "new" / "shot.PNG"));
  EXPECT_TRUE(state.saved->load());

  run_screenshot_steps(state, kScreenshotAfterFrames + 2, context);
  EXPECT_TRUE(context.take_commands().close);
}

TEST_F(ScreenshotSteps, AFailedSaveSaysWhyAndStillCloses) {
  auto saved = std::make_shared<std::atomic<bool>>(false);
  int repaints = 0;
  ScreenshotAction action = save_screenshot_callback(folder / "shot.gif", saved, [&] { ++repaints; });
  ::testing::internal::CaptureStderr();
  action(small_picture());
  std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(error.rfind("could not save screenshot: ", 0), 0u) << error;
  EXPECT_EQ(error.back(), '\n');
  EXPECT_FALSE(std::filesystem::exists(folder / "shot.gif"));
  EXPECT_TRUE(saved->load());
  EXPECT_EQ(repaints, 1);
}

}  // namespace
}  // namespace tavro::ui
