#include <gtest/gtest.h>

#include <vector>

#include "crypto/replay_window.h"

namespace tavro::crypto {
namespace {

struct Step {
  std::uint64_t counter;
  bool accepted;
};

void run(const std::vector<Step>& steps, ReplayWindow& window) {
  for (const Step& step : steps) EXPECT_EQ(accept_counter(window, step.counter), step.accepted) << step.counter;
}

TEST(ReplayWindow, RepeatsWithinTheWindowAreRefused) {
  ReplayWindow window;
  for (std::uint64_t c = 0; c <= 9; ++c) ASSERT_TRUE(accept_counter(window, c));
  run({{9, false}, {5, false}, {0, false}, {10, true}, {10, false}}, window);
}

TEST(ReplayWindow, EdgeOfTheWindowAfterAJump) {
  ReplayWindow window;
  for (std::uint64_t c = 0; c <= 9; ++c) ASSERT_TRUE(accept_counter(window, c));
  run({{100, true}, {37, true}, {37, false}, {36, false}, {99, true}, {99, false}}, window);
}

TEST(ReplayWindow, AJumpOfSixtyFourOrMoreLeavesOnlyTheNewest) {
  for (std::uint64_t jump : {64, 65, 1000}) {
    ReplayWindow window;
    for (std::uint64_t c = 0; c <= 9; ++c) ASSERT_TRUE(accept_counter(window, c));
    ASSERT_TRUE(accept_counter(window, 9 + jump));
    EXPECT_EQ(window.bitmap, 1u) << jump;
    EXPECT_EQ(window.highest, 9 + jump);
  }
  ReplayWindow window;
  run({{10, true}, {73, true}}, window);  // a jump of 63 keeps the old counter's bit
  EXPECT_EQ(window.bitmap, (std::uint64_t{1} << 63) | 1);
}

TEST(ReplayWindow, FirstPacketMayCarryAnyCounter) {
  ReplayWindow window;
  run({{5000, true}, {4999, true}, {4937, true}, {4936, false}, {5000, false}}, window);
  EXPECT_TRUE(window.seen_any);
}

TEST(ReplayWindow, OutOfOrderArrivalsInsideTheWindow) {
  ReplayWindow window;
  run({{3, true}, {1, true}, {2, true}, {0, true}, {1, false}, {4, true}}, window);
  EXPECT_EQ(window.bitmap, 0b11111u);
}

TEST(ReplayWindow, TunnelCases) {
  ReplayWindow window;
  run({{10, true}, {9, true}, {9, false}, {200, true}}, window);
  EXPECT_EQ(window.bitmap, 1u);  // 200 after 10 leaves only bit 0
  EXPECT_EQ(window.highest, 200u);
  run({{136, false}, {137, true}}, window);  // 64 below the highest is too old, 63 is not
}

}  // namespace
}  // namespace tavro::crypto
