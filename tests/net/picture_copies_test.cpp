#include "net/picture_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace tavro::net {
namespace {

// Small pictures too: nothing for three cycles, then every copy holds each chunk once, in
// another order than the send before it whenever two orders exist, spread over the rest of the
// first second (seven cycles) and then over ten cycles, as evenly as the count allows.
TEST(PictureCopies, EveryChunkOnceACopyInAnotherOrder) {
  for (std::size_t count : {1u, 2u, 3u, 9u, 10u, 11u, 187u}) {
    PictureCopies copies;
    copies.begin(count);
    for (int cycle = 0; cycle < 3; ++cycle) EXPECT_TRUE(copies.next_share().empty());
    std::vector<std::uint16_t> before(count);
    std::iota(before.begin(), before.end(), std::uint16_t{0});
    for (int copy = 0; copy < 6; ++copy) {
      std::vector<std::uint16_t> order;
      const std::size_t shares = copy == 0 ? 7 : 10;
      for (std::size_t share = 0; share < shares; ++share) {
        auto sent = copies.next_share();
        EXPECT_LE(sent.size(), count / shares + 1) << count;
        EXPECT_GE(sent.size(), count / shares) << count;
        order.insert(order.end(), sent.begin(), sent.end());
      }
      if (count > 1) {
        EXPECT_NE(order, before) << count << " chunks, copy " << copy;
      }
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
  copies.begin(70);
  for (int cycle = 0; cycle < 3; ++cycle) copies.next_share();
  EXPECT_EQ(copies.next_share().size(), 10u);
  copies.end();
  EXPECT_FALSE(copies.active());
  EXPECT_TRUE(copies.next_share().empty());
  copies.begin(20);  // a new picture waits its three cycles, then its copy starts from the first share
  std::size_t sent = 0;
  for (int cycle = 0; cycle < 10; ++cycle) sent += copies.next_share().size();
  EXPECT_EQ(sent, 20u);
}

}  // namespace
}  // namespace tavro::net
