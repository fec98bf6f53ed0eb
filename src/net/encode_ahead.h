#pragma once
// Whether to begin a picture's JPEG while the picture is still being captured, so encoding
// overlaps the capture, yet an unchanged picture costs no encoding: at once when the picture
// goes out whatever it shows, else from the first row boundary where the rows so far hash
// otherwise than the same rows of the last picture (never when that picture came whole). The send rule still decides on
// the whole picture's hash; this only guesses early, and a wrong guess costs work, not behaviour.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavro::net {

struct RowsHash {
  std::size_t rows;    // the picture's first rows ...
  std::uint64_t hash;  // ... hash to this (picture_hash taken in so far)
};

class EncodeAhead {
 public:
  // A new picture; `resend_due`: it goes out whatever it shows.
  void begin(bool resend_due);
  // The hash of the picture's first `rows` rows, boundaries in increasing order; true once the
  // picture is to be encoded as its rows come (and from then on).
  bool rows_hashed(std::size_t rows, std::uint64_t hash);
  // The picture was captured whole: the next one is compared with its boundaries. A capture
  // that failed leaves the last whole picture's.
  void captured();

 private:
  bool encode_ = false;
  std::vector<RowsHash> last_;
  std::vector<RowsHash> current_;
  std::size_t compared_ = 0;  // the first boundary of last_ not below the rows seen
};

}  // namespace tavro::net
