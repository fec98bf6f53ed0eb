#include "net/screen_chunks.h"

#include <gtest/gtest.h>

namespace tavro::net {
namespace {

TEST(ScreenChunks, Slices) {
  EXPECT_TRUE(plan_screen_chunks(0).empty());
  EXPECT_EQ(plan_screen_chunks(1), (std::vector<ChunkSlice>{{0, 1, false}}));
  EXPECT_EQ(plan_screen_chunks(1150), (std::vector<ChunkSlice>{{0, 1150, false}}));
  EXPECT_EQ(plan_screen_chunks(1151), (std::vector<ChunkSlice>{{0, 1150, false}, {1150, 1, false}}));
  EXPECT_EQ(plan_screen_chunks(2300), (std::vector<ChunkSlice>{{0, 1150, false}, {1150, 1150, false}}));
}

TEST(ScreenChunks, PauseAfterEvery48thChunk) {
  struct Case {
    std::size_t chunks;
    std::vector<std::size_t> pauses;
  };
  const Case cases[] = {{47, {}}, {48, {47}}, {49, {47}}, {96, {47, 95}}, {145, {47, 95, 143}}};
  for (const Case& c : cases) {
    auto slices = plan_screen_chunks(c.chunks * 1150 - 7);  // the last chunk shorter
    ASSERT_EQ(slices.size(), c.chunks);
    EXPECT_EQ(slices.back().length, 1143u);
    std::vector<std::size_t> pauses;
    for (std::size_t i = 0; i < slices.size(); ++i) {
      if (slices[i].pause_after) pauses.push_back(i);
      EXPECT_EQ(slices[i].offset, i * 1150);
    }
    EXPECT_EQ(pauses, c.pauses) << c.chunks;
  }
}

}  // namespace
}  // namespace tavro::net
