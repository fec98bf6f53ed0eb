#include "net/frame_reassembly.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/constants.h"

namespace tavro::net {
namespace {

class Reassembly : public ::testing::Test {
 protected:
  // Feeds one chunk whose data is its index byte repeated; returns the completed JPEG if any.
  std::optional<crypto::Bytes> feed(std::uint32_t frame, std::uint16_t index, std::uint16_t count,
                                    std::size_t bytes = 3) {
    crypto::Bytes data(bytes, static_cast<std::uint8_t>(index));
    return reassemble_screen_chunk(pending_, last_frame_, ScreenChunk{frame, index, count, data});
  }
  std::vector<std::uint32_t> pending() const {
    std::vector<std::uint32_t> frames;
    for (const auto& [frame, entry] : pending_) frames.push_back(frame);
    return frames;
  }

  PendingFrames pending_;
  std::uint32_t last_frame_ = 0;
};

TEST_F(Reassembly, JoinsChunksInIndexOrder) {
  EXPECT_FALSE(feed(1, 2, 3, 1));
  EXPECT_FALSE(feed(1, 0, 3, 2));
  auto jpeg = feed(1, 1, 3, 1);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(*jpeg, (crypto::Bytes{0, 0, 1, 2}));
  EXPECT_EQ(last_frame_, 1u);
  EXPECT_TRUE(pending().empty());
}

TEST_F(Reassembly, IgnoredChunks) {
  EXPECT_FALSE(feed(1, 0, 0));  // count 0
  EXPECT_FALSE(feed(1, 2, 2));  // index equal to count
  EXPECT_FALSE(feed(1, 5, 2));
  EXPECT_TRUE(pending().empty());

  EXPECT_FALSE(feed(2, 0, 2));
  EXPECT_FALSE(feed(2, 1, 3));  // count differs from the first chunk's
  EXPECT_FALSE(feed(2, 0, 2));  // duplicate
  EXPECT_EQ(pending_.at(2).received, 1u);
  EXPECT_TRUE(feed(2, 1, 2));
}

TEST_F(Reassembly, OlderFramesAfterACompletedOne) {
  EXPECT_FALSE(feed(7, 0, 2));
  EXPECT_TRUE(feed(8, 0, 1));
  EXPECT_TRUE(pending().empty());  // frame 7 went with frame 8's completion
  EXPECT_FALSE(feed(7, 1, 2));     // older than the last completed frame
  EXPECT_TRUE(pending().empty());
  EXPECT_FALSE(feed(8, 0, 2));  // the last completed frame itself
  EXPECT_TRUE(pending().empty());
  EXPECT_TRUE(feed(9, 0, 1));
  EXPECT_TRUE(pending().empty());
}

// A still picture is repeated under its frame number: copies fill in what the first send
// lost, and once it is whole every later copy is ignored rather than shown again.
TEST_F(Reassembly, CopiesOfAStillPicture) {
  EXPECT_FALSE(feed(3, 0, 4));
  EXPECT_FALSE(feed(3, 2, 4));  // chunks 1 and 3 lost
  EXPECT_FALSE(feed(3, 2, 4));  // the first copy, in another order: 2, 0 and 3 come, 1 is lost again
  EXPECT_FALSE(feed(3, 0, 4));
  EXPECT_FALSE(feed(3, 3, 4));
  auto jpeg = feed(3, 1, 4);  // the second copy brings chunk 1
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(*jpeg, (crypto::Bytes{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
  for (std::uint16_t index : {3, 1, 0, 2}) EXPECT_FALSE(feed(3, index, 4));  // the rest of that copy
  for (std::uint16_t index : {0, 1, 2, 3}) EXPECT_FALSE(feed(3, index, 4));  // and a third one
  EXPECT_TRUE(pending().empty());
  EXPECT_EQ(last_frame_, 3u);
}

TEST_F(Reassembly, AtMostEightPendingFrames) {
  for (std::uint32_t frame = 1; frame <= 8; ++frame) EXPECT_FALSE(feed(frame, 0, 2));
  EXPECT_EQ(pending().size(), 8u);
  EXPECT_FALSE(feed(9, 0, 2));  // the ninth entry pushes out frame 1
  EXPECT_EQ(pending(), (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_FALSE(feed(1, 1, 2));  // frame 1 starts over and, being lowest, is pushed out at once
  EXPECT_EQ(pending(), (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(Reassembly, FramesCompletingOutOfOrder) {
  EXPECT_FALSE(feed(11, 0, 2));
  EXPECT_FALSE(feed(12, 0, 2));
  EXPECT_TRUE(feed(12, 1, 2));
  EXPECT_TRUE(pending().empty());
  EXPECT_FALSE(feed(11, 1, 2));
  EXPECT_TRUE(pending().empty());
}

TEST_F(Reassembly, ChunkCountBound) {
  EXPECT_FALSE(feed(1, 0, kMaxFrameChunks + 1));
  EXPECT_TRUE(pending().empty());
  EXPECT_FALSE(feed(1, 0, kMaxFrameChunks));
  EXPECT_EQ(pending(), (std::vector<std::uint32_t>{1}));
}

TEST_F(Reassembly, FrameBytesBound) {
  // Chunks of 60000 bytes: 139 fit in 8 MiB, the 140th would not.
  const std::size_t chunk = 60000;
  const std::uint16_t fitting = kMaxFrameBytes / chunk;
  for (std::uint16_t i = 0; i < fitting; ++i) EXPECT_FALSE(feed(1, i, fitting + 1, chunk));
  EXPECT_EQ(pending_.at(1).stored_bytes, fitting * chunk);
  EXPECT_FALSE(feed(1, fitting, fitting + 1, chunk));
  EXPECT_EQ(pending_.at(1).received, fitting);
  // A last chunk that still fits completes the frame.
  auto jpeg = feed(1, fitting, fitting + 1, kMaxFrameBytes - fitting * chunk);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->size(), kMaxFrameBytes);
}

TEST(PendingFrames, EntryAndStaleDrop) {
  PendingFrames pending;
  PartialFrame& entry = pending_frame_entry(pending, 5, 3);
  EXPECT_EQ(entry.count, 3u);
  EXPECT_EQ(entry.slots.size(), 3u);
  entry.received = 1;
  EXPECT_EQ(pending_frame_entry(pending, 5, 9).received, 1u);  // an existing entry is kept as it is
  pending_frame_entry(pending, 3, 1);
  pending_frame_entry(pending, 6, 1);
  drop_stale_partial_frames(pending, 5);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending.begin()->first, 6u);
}

}  // namespace
}  // namespace tavro::net
