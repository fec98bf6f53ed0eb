#pragma once
// Nearest-neighbour reduction of a captured 32-bit picture to the streamed RGB size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/rgb_frame.h"
#include "platform/ycc_frame.h"

namespace tavro::platform {

struct PictureSize {
  std::size_t width = 0;
  std::size_t height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size a w x h picture is reduced to so that it fits max_width x max_height: one scale for
// both sides in single precision, never enlarged, each side at least 1.
PictureSize scaled_size(std::size_t width, std::size_t height, std::size_t max_width, std::size_t max_height);

// Pixels of 4 bytes (blue, green, red, ignored), rows top-down, row_bytes apart (0: width * 4).
// None when a side is 0 or the pixels are too few for the sizes.
std::optional<RgbFrame> downscale_bgra_to_rgb(std::span<const std::uint8_t> pixels, std::size_t width,
                                              std::size_t height, std::size_t max_width, std::size_t max_height,
                                              std::size_t row_bytes = 0);

// One reduction worked out once: which source pixel each output pixel is, for every picture of
// the same sizes. Output rows can be made in parts, as the source rows they need arrive.
class Downscaler {
 public:
  // Both sizes at least 1, the output no larger than the source.
  Downscaler(PictureSize source, PictureSize output);

  PictureSize source() const { return source_; }
  PictureSize output() const { return output_; }

  // How many output rows are taken from the first `source_rows` rows of the source.
  std::size_t rows_within(std::size_t source_rows) const;

  // Output rows [first, end) into `rgb`, the whole output picture (width * 3 bytes a row), from
  // BGRX source rows row_bytes apart; the source holds at least the rows these need.
  void scale_rows(const std::uint8_t* source, std::size_t row_bytes, std::size_t first, std::size_t end,
                  std::uint8_t* rgb) const;

  // The same rows straight into JPEG's planes, `ycc` of the output size: [first, end) even,
  // or end the output's last row. The last rows also pad the planes below the picture. The
  // RGB picture's bytes chosen with sample_rgb_bytes go into ycc.rgb_samples.
  void scale_rows_ycc(const std::uint8_t* source, std::size_t row_bytes, std::size_t first, std::size_t end,
                      YccFrame& ycc) const;
  // How many output rows scale_rows_ycc can make from the first `source_rows` source rows.
  std::size_t ycc_rows_within(std::size_t source_rows) const;
  // The bytes of the RGB picture (width * 3 a row) that scale_rows_ycc copies, in increasing order.
  void sample_rgb_bytes(const std::vector<std::uint32_t>& offsets);
  std::size_t rgb_sample_count() const { return sample_source_bytes_.size(); }

  // The leading output columns of each row that the vector path makes (none without AVX2);
  // the pixel-by-pixel path makes the rest.
  std::size_t vector_columns() const { return vector_groups_ * kGroupPixels; }

 private:
  static constexpr std::size_t kGroupPixels = 8;

  // Eight output pixels taken from within 16 or 32 source pixels from `first_column` on.
  struct alignas(32) EightColumns {
    std::uint32_t offsets[8];
    std::uint32_t first_column;
  };

  // Hands each vector group's eight source pixels of each of the rows to `sink`.
  template <std::size_t kRows, class Sink>
  void each_vector_group(const std::uint8_t* const (&rows)[kRows], Sink sink) const;
  std::size_t source_row(std::size_t y) const { return y * source_.height / output_.height; }
  void scale_row_tail(const std::uint8_t* row, std::size_t from_x, std::uint8_t* rgb_row) const;
  void ycc_pair_tail(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t from_x, std::uint8_t* luma_top,
                     std::uint8_t* luma_bottom, std::uint8_t* blue_diff, std::uint8_t* red_diff) const;
  void copy_rgb_samples(const std::uint8_t* row, std::size_t y, std::uint8_t* samples) const;

  PictureSize source_;
  PictureSize output_;
  std::vector<std::uint32_t> column_bytes_;  // source byte offset of each output column
  std::size_t vector_groups_ = 0;            // groups of eight leading columns the vector path makes
  // Picking from two or four loads (a reduction to no less than about a half or a quarter)
  // beats gathering each pixel; 0 when groups span more.
  std::uint32_t pick_loads_ = 0;
  std::vector<EightColumns> eight_columns_;  // the leading groups that are picked
  bool converts_ = false;                    // the vector path's columns as they are, none left out
  // The chosen RGB bytes: each one's byte in its source row, and where each output row's begin.
  std::vector<std::uint32_t> sample_source_bytes_;
  std::vector<std::uint32_t> row_first_sample_;  // output height + 1 entries
};

}  // namespace tavro::platform
