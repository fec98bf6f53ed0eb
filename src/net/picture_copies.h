#pragma once
// Which chunks of a picture that stays on the screen go out again, and when: a still screen
// is repeated one whole copy a second, the copy's chunks spread evenly over the ten cycles of
// that second and each copy in another order than the send before it, so the copies fill in
// what loss took and a small router queue that drops the tail of a burst cannot take the same
// chunks every time. Pure: the sender loop sends what this hands out.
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

  // The chunk indexes one cycle with the picture unchanged sends: the next tenth of the current
  // copy; after a copy's last tenth the next copy begins in a new order. Empty while inactive
  // (or for a tenth of no chunk). Valid until the next call.
  std::span<const std::uint16_t> next_share();

 private:
  void new_order();

  bool active_ = false;
  std::vector<std::uint16_t> order_;  // the current copy's order of chunk indexes
  std::size_t cycle_ = 0;             // cycles of the current copy already handed out
  std::minstd_rand shuffle_{24};      // nothing secret: a fixed seed keeps runs repeatable
};

}  // namespace tavro::net
