#include "platform/input_event.h"

#include <gtest/gtest.h>

namespace tavro::platform {
namespace {

TEST(InputEvent, ButtonNumbers) {
  EXPECT_EQ(mouse_button({0, true}), MouseButton::Left);
  EXPECT_EQ(mouse_button({1, true}), MouseButton::Right);
  EXPECT_EQ(mouse_button({2, true}), MouseButton::Middle);
  EXPECT_EQ(mouse_button({5, true}), MouseButton::Middle);
  EXPECT_EQ(mouse_button({7, false}), MouseButton::Middle);
}

}  // namespace
}  // namespace tavro::platform
