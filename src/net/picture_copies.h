#pragma once
// Which chunks of a picture that stays on the screen go out again, and when: a still screen
// is repeated one whole copy a second, the copy's chunks spread evenly over the cycles of that
// second and each copy in another order than the send before it, so the copies fill in what
// loss took and a small router queue that drops the tail of a burst cannot take the same
// chunks every time. The first copy waits until the picture has stayed a few cycles and ends
// with the first second. Pure: the sender loop sends what this hands out.
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace tavro::net {

class PictureCopies {
 public:
  // A new picture of `chunk_count` chunks went out in index order; its copies follow, one
  // share a cycle.
  void begin(std::size_t chunk_count);
  // The picture changed or is gone: nothing is repeated any more.
  void end();
  bool active() const { return active_; }

  // The chunk indexes one cycle with the picture unchanged sends: the next share of the current
  // copy (a tenth; a seventh for the first, after three cycles of none); after a copy's last
  // share the next copy begins in a new order. Empty while inactive, while the picture has not
  // stayed long enough, or for a share of no chunk. Valid until the next call.
  std::span<const std::uint16_t> next_share();

 private:
  void new_order();

  bool active_ = false;
  std::size_t resting_ = 0;  // cycles still to wait before the first copy
  bool first_copy_ = true;
  std::vector<std::uint16_t> order_;  // the current copy's order of chunk indexes
  std::size_t shares_ = 0;            // the current copy's share count
  std::size_t cycle_ = 0;             // shares of the current copy already handed out
  std::minstd_rand shuffle_{24};      // nothing secret: a fixed seed keeps runs repeatable
};

}  // namespace tavro::net
