#include "net/picture_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace tavro::net {
namespace {

// Small pictures too: every copy holds each chunk once, in another order than the send before
// it whenever two orders exist, spread over ten cycles as evenly as the count allows.
TEST(PictureCopies, EveryChunkOnceACopyInAnotherOrder) {
  for (std::size_t count : {1u, 2u, 3u, 9u, 10u, 11u, 187u}) {
    PictureCopies copies;
    copies.begin(count);
    std::vector<std::uint16_t> before(count);
    std::iota(before.begin(), before.end(), std::uint16_t{0});
    for (int copy = 0; copy < 6; ++copy) {
      std::vector<std::uint16_t> order;
      for (int share = 0; share < 10; ++share) {
        auto sent = copies.next_share();
        EXPECT_LE(sent.size(), count / 10 + 1) << count;
        EXPECT_GE(sent.size(), count / 10) << count;
        order.insert(order.end(), sent.begin(), sent.end());
      }
      if (count > 1) EXPECT_NE(order, before) << count << " chunks, copy " << copy;
      before = order;
      std::ranges::sort(order);
      std::vector<std::uint16_t> all(count);
      std::iota(all.begin(), all.end(), std::uint16_t{0});
      EXPECT_EQ(order, all) << count << " chunks, copy " << copy;
    }
  }
}

TEST(PictureCopies, NothingAfterTheEndOrBeforeABeginning) {
  PictureCopies copies;
  EXPECT_TRUE(copies.next_share().empty());
  copies.begin(40);
  EXPECT_EQ(copies.next_share().size(), 4u);
  copies.end();
  EXPECT_FALSE(copies.active());
  EXPECT_TRUE(copies.next_share().empty());
  copies.begin(20);  // a new picture: its copy starts from its first tenth
  std::size_t sent = 0;
  for (int share = 0; share < 10; ++share) sent += copies.next_share().size();
  EXPECT_EQ(sent, 20u);
}

}  // namespace
}  // namespace tavro::net
