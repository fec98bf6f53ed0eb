#include "net/encode_ahead.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::net {
namespace {

struct Picture {
  bool resend_due;
  std::vector<RowsHash> boundaries;
  std::vector<bool> encode;  // the answer at each boundary
  bool captured_whole = true;
};

TEST(EncodeAhead, EncodesFromTheFirstBoundaryThatDiffersFromTheLastWholePicture) {
  std::vector<Picture> pictures = {
      // No picture before: nothing to compare with, so nothing is guessed.
      {false, {{10, 1}, {20, 2}}, {false, false}},
      // The same rows hash the same: nothing is encoded while capturing.
      {false, {{10, 1}, {20, 2}}, {false, false}},
      // A resend goes out whatever it shows: at once.
      {true, {{10, 1}, {20, 2}}, {true, true}},
      // Changed in the last rows only: from there on.
      {false, {{10, 1}, {20, 3}}, {false, true}},
      // Compared with the picture just before, not the first one.
      {false, {{10, 1}, {20, 3}}, {false, false}},
      // Changed at the top: from the start, also where later rows match again.
      {false, {{10, 9}, {20, 3}}, {true, true}},
      // A capture that fails after its rows: the next picture is still compared with the one before.
      {false, {{10, 5}, {20, 5}}, {true, true}, false},
      {false, {{10, 9}, {20, 3}}, {false, false}},
      // Other boundaries (another size, or bands cut otherwise): a boundary the last picture did
      // not have counts as a change.
      {false, {{5, 9}, {20, 3}}, {true, true}},
      {false, {{5, 9}, {15, 4}, {20, 3}}, {false, true, true}},
      // Fewer boundaries than before: the ones that match count as the same.
      {false, {{5, 9}}, {false}},
      // No rows reported at all (a whole picture from the agent): the next one waits for its
      // whole hash, unless it goes out anyway.
      {false, {}, {}},
      {false, {{5, 9}}, {false}},
      {false, {}, {}},
      {true, {{5, 9}}, {true}},
  };
  EncodeAhead ahead;
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    const Picture& picture = pictures[p];
    ahead.begin(picture.resend_due);
    for (std::size_t b = 0; b < picture.boundaries.size(); ++b) {
      EXPECT_EQ(ahead.rows_hashed(picture.boundaries[b].rows, picture.boundaries[b].hash), picture.encode[b])
          << "picture " << p << ", boundary " << b;
    }
    if (picture.captured_whole) ahead.captured();
  }
}

}  // namespace
}  // namespace tavro::net
