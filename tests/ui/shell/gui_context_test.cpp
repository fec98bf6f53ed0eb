#include "ui/shell/gui_context.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/manual_clock.h"
#include "ui/shell/no_drawing_layer.h"

namespace tavro::ui {
namespace {

RgbaImage picture(std::uint32_t width, std::uint32_t height) {
  return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0x80)};
}

TEST(GuiContextTextures, KeepWithinTheDevicesTextureSide) {
  NoDrawingLayer layer(8192);
  GuiContext context(layer, std::make_shared<WakeUp>(0));
  struct Case {
    std::uint32_t width, height;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {8192, 1, true}, {1, 8192, true}, {8193, 1, false}, {1, 8193, false}, {1280, 720, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(context.create_texture(picture(c.width, c.height)).has_value(), c.accepted) << c.width << "x" << c.height;
    EXPECT_EQ(context.update_texture(nullptr, picture(c.width, c.height)).has_value(), c.accepted);
  }
  EXPECT_EQ(layer.textures_made, 3u);
  EXPECT_EQ(layer.textures_updated, 3);
}

TEST(GuiContextTextures, APictureThatIsNotWholeIsRefused) {
  NoDrawingLayer layer(8192);
  GuiContext context(layer, std::make_shared<WakeUp>(0));
  RgbaImage short_of_bytes = picture(4, 4);
  short_of_bytes.pixels.pop_back();
  EXPECT_FALSE(context.create_texture(short_of_bytes).has_value());
  EXPECT_FALSE(context.create_texture(picture(0, 0)).has_value());
  EXPECT_EQ(layer.textures_made, 0u);
}

TEST(GuiContextRepaint, TheEarliestRequestWins) {
  NoDrawingLayer layer(8192);
  testing::ManualClock clock;
  GuiContext context(layer, std::make_shared<WakeUp>(0), [&clock] { return clock.now(); });
  EXPECT_FALSE(context.next_frame_at().has_value());
  auto before = clock.now();
  context.request_repaint_after(std::chrono::seconds(1));
  context.request_repaint_after(std::chrono::milliseconds(500));
  context.request_repaint_after(std::chrono::seconds(2));
  ASSERT_TRUE(context.next_frame_at().has_value());
  EXPECT_GE(*context.next_frame_at(), before + std::chrono::milliseconds(500));
  EXPECT_LT(*context.next_frame_at(), before + std::chrono::seconds(1));
  context.request_repaint();
  EXPECT_LE(*context.next_frame_at(), clock.now());
  context.forget_repaint_requests();
  EXPECT_FALSE(context.next_frame_at().has_value());
}

TEST(GuiContextCommands, AreHandedOverOnce) {
  NoDrawingLayer layer(8192);
  GuiContext context(layer, std::make_shared<WakeUp>(0));
  context.set_inner_size(1200, 780);
  context.set_full_screen(true);
  context.close();
  WindowCommands commands = context.take_commands();
  ASSERT_TRUE(commands.inner_size.has_value());
  EXPECT_EQ(commands.inner_size->x, 1200);
  EXPECT_EQ(commands.full_screen, true);
  EXPECT_TRUE(commands.close);
  WindowCommands next = context.take_commands();
  EXPECT_FALSE(next.inner_size || next.full_screen || next.close);
}

}  // namespace
}  // namespace tavro::ui
