#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/pointer_position.h"
#include "platform/virtual_keys.h"
#include "platform/wheel_steps.h"

namespace tavro::platform {
namespace {

TEST(PointerPosition, FractionsAreBoundedBeforeScaling) {
  struct Case {
    float fraction;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {-0.5f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {-std::numeric_limits<float>::infinity(), 0},
      {0.0f, 0},
      {0.5f, 32767},
      {1.0f, 65535},
      {1.7f, 65535},
      {std::numeric_limits<float>::infinity(), 65535},
  };
  for (const Case& c : cases) EXPECT_EQ(absolute_coordinate(c.fraction), c.expected) << c.fraction;
}

TEST(PointerPosition, AbsoluteUnitsCoverTheMonitor) {
  struct Case {
    std::uint16_t coordinate;
    int origin;
    std::size_t extent;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 1920, 0},    {65535, 0, 1920, 1919},  {32767, 0, 1920, 959},
      {0, 960, 960, 960}, {65535, 960, 960, 1919}, {65535, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(monitor_pixel(c.coordinate, c.origin, c.extent), c.expected) << c.coordinate << " " << c.extent;
  }
}

TEST(VirtualKeys, KeysymsOfTheForwardedKeys) {
  struct Case {
    std::uint16_t vk;
    std::uint32_t keysym;
  };
  const Case cases[] = {
      {0x28, XK_Down},       {0x25, XK_Left},      {0x27, XK_Right},   {0x26, XK_Up},          {0x1B, XK_Escape},
      {0x09, XK_Tab},        {0x08, XK_BackSpace}, {0x0D, XK_Return},  {0x20, XK_space},       {0x2D, XK_Insert},
      {0x2E, XK_Delete},     {0x24, XK_Home},      {0x23, XK_End},     {0x21, XK_Prior},       {0x22, XK_Next},
      {0xBC, XK_comma},      {0xDC, XK_backslash}, {0xBF, XK_slash},   {0xDB, XK_bracketleft}, {0xDD, XK_bracketright},
      {0xC0, XK_grave},      {0xBD, XK_minus},     {0xBE, XK_period},  {0xBB, XK_equal},       {0xBA, XK_semicolon},
      {0xDE, XK_apostrophe}, {0x30, XK_0},         {0x39, XK_9},       {0x41, XK_a},           {0x5A, XK_z},
      {0x70, XK_F1},         {0x7B, XK_F12},       {0x10, XK_Shift_L}, {0x11, XK_Control_L},   {0x12, XK_Alt_L},
      {0x5B, XK_Super_L},    {0x5C, XK_Super_R},
  };
  for (const Case& c : cases) EXPECT_EQ(keysym_for_virtual_key(c.vk), c.keysym) << std::hex << c.vk;
  for (std::uint16_t vk : {0x00, 0x2F, 0x3A, 0x40, 0x5D, 0x6F, 0x7C, 0xFF, 0xFFFF}) {
    EXPECT_FALSE(keysym_for_virtual_key(vk)) << std::hex << vk;
  }
}

TEST(WheelSteps, WholeNotchesAndCarriedUnits) {
  struct Case {
    int carried;
    std::int16_t delta;
    WheelSteps expected;
  };
  const Case cases[] = {
      {0, 120, {1, 0}}, {0, -120, {-1, 0}},  {0, 360, {3, 0}},    {0, 3000, {25, 0}},      {0, 60, {0, 60}},
      {60, 60, {1, 0}}, {60, -60, {0, -60}}, {-100, 30, {0, 30}}, {0, -32768, {-273, -8}}, {0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wheel_steps(c.carried, c.delta), c.expected) << c.carried << " " << c.delta;
  }
}

}  // namespace
}  // namespace tavro::platform
