#include "platform/downscale.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tavro::platform {
namespace {

std::size_t scaled_side(std::size_t side, float scale) {
  auto scaled = static_cast<std::size_t>(static_cast<float>(side) * scale);
  return std::max<std::size_t>(scaled, 1);
}

// The source rows are read faster than memory delivers them unasked, most of all across pages:
// each group asks for what lies this far ahead in its row.
constexpr std::size_t kPrefetchAheadBytes = 4096;

// Little-endian B G R X becomes R G B in the low three bytes.
std::uint32_t rgb_of(const std::uint8_t* bgrx) {
  std::uint32_t pixel;
  std::memcpy(&pixel, bgrx, 4);
  return std::byteswap(pixel) >> 8;
}

bool has_avx2() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

// Eight picked pixels in BGRX turned into RGB and stored as 24 bytes plus 4 spare ones that
// the next pixels overwrite.
__attribute__((target("avx2"))) inline void store_rgb(__m256i bgrx, std::uint8_t* rgb) {
  const __m256i to_rgb = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                                          2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  __m256i packed = _mm256_shuffle_epi8(bgrx, to_rgb);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb), _mm256_castsi256_si128(packed));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 12), _mm256_extracti128_si256(packed, 1));
}

// Eight pixels picked from the sixteen at `from`: bit 3 of an offset chooses the second load.
__attribute__((target("avx2"))) inline __m256 pick_from_pair(const std::uint8_t* from, __m256i offsets,
                                                             __m256 second_load) {
  __m256 low = _mm256_castsi256_ps(
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)), offsets));
  __m256 high = _mm256_castsi256_ps(
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32)), offsets));
  return _mm256_blendv_ps(low, high, second_load);
}

// Eight output pixels out of two or four loads of eight source pixels from `from`.
template <int kLoads>
__attribute__((target("avx2"))) inline __m256i pick_eight(const std::uint8_t* from, const std::uint32_t* offsets) {
  __m256i lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets));
  // Bit 3 of an offset chooses between the loads of a pair, bit 4 between the pairs.
  __m256 second_load = _mm256_castsi256_ps(_mm256_slli_epi32(lanes, 28));
  __m256 picked = pick_from_pair(from, lanes, second_load);
  if constexpr (kLoads == 4) {
    __m256 from_second_pair = pick_from_pair(from + 64, lanes, second_load);
    picked = _mm256_blendv_ps(picked, from_second_pair, _mm256_castsi256_ps(_mm256_slli_epi32(lanes, 27)));
  }
  return _mm256_castps_si256(picked);
}

// The leading groups, each picked out of loads from its first column on.
template <int kLoads, std::size_t kRows, class Columns, class Sink>
__attribute__((target("avx2"))) inline void pick_groups(const std::uint8_t* const (&rows)[kRows], const Columns* groups,
                                                        std::size_t count, Sink sink) {
  for (std::size_t group = 0; group < count; ++group) {
    std::array<__m256i, kRows> pixels;
    for (std::size_t r = 0; r < kRows; ++r) {
      const std::uint8_t* from = rows[r] + std::size_t{groups[group].first_column} * 4;
      _mm_prefetch(reinterpret_cast<const char*>(from + kPrefetchAheadBytes), _MM_HINT_T0);
      pixels[r] = pick_eight<kLoads>(from, groups[group].offsets);
    }
    sink(group, pixels);
  }
}

// Each group's pixels as RGB, 24 bytes a group.
struct RgbSink {
  std::uint8_t* rgb;
  __attribute__((target("avx2"), always_inline)) void operator()(std::size_t group, std::array<__m256i, 1> bgrx) const {
    store_rgb(bgrx[0], rgb + group * 24);
  }
};

// libjpeg's conversion of eight BGRX pixels in 32-bit lanes, the way its vector code does it:
// pairs of 16-bit products, each factor within 16 bits (0.587 is 0.337 + 0.25).
struct YccLanes {
  __m256i luma, blue_diff, red_diff;
};

__attribute__((target("avx2"), always_inline)) inline YccLanes ycc_lanes(__m256i bgrx) {
  const __m256i rounding = _mm256_set1_epi32(32768);
  const __m256i chroma_rounding = _mm256_set1_epi32((128 << 16) + 32767);
  auto pair = [](int low, int high) {
    return static_cast<int>(static_cast<std::uint16_t>(low) | (static_cast<std::uint32_t>(high) << 16));
  };
  __m256i blue_red = _mm256_and_si256(bgrx, _mm256_set1_epi32(0x00FF00FF));  // B low, R high
  const __m256i green_both_halves = _mm256_setr_epi8(1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1,  //
                                                     1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1);
  __m256i green_twice = _mm256_shuffle_epi8(bgrx, green_both_halves);
  __m256i luma = _mm256_add_epi32(_mm256_madd_epi16(blue_red, _mm256_set1_epi32(pair(7471, 19595))),
                                  _mm256_madd_epi16(green_twice, _mm256_set1_epi32(pair(22086, 16384))));
  // 0.5 is 2^15, one more than a 16-bit factor holds: its product comes negated, subtracted.
  __m256i blue_diff = _mm256_sub_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(green_twice, _mm256_set1_epi32(pair(-21709, 0))), chroma_rounding),
      _mm256_madd_epi16(blue_red, _mm256_set1_epi32(pair(-32768, 11059))));
  __m256i red_diff = _mm256_sub_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(green_twice, _mm256_set1_epi32(pair(-27439, 0))), chroma_rounding),
      _mm256_madd_epi16(blue_red, _mm256_set1_epi32(pair(5329, -32768))));
  return {_mm256_srli_epi32(_mm256_add_epi32(luma, rounding), 16), _mm256_srli_epi32(blue_diff, 16),
          _mm256_srli_epi32(red_diff, 16)};
}

// Each group of two rows: eight luma samples a row and four of each chroma plane.
struct YccSink {
  std::uint8_t* luma_top;
  std::uint8_t* luma_bottom;
  std::uint8_t* blue_diff;
  std::uint8_t* red_diff;

  __attribute__((target("avx2"), always_inline)) void operator()(std::size_t group, std::array<__m256i, 2> bgrx) const {
    YccLanes top = ycc_lanes(bgrx[0]);
    YccLanes bottom = ycc_lanes(bgrx[1]);
    // Luma: both rows' eight samples packed to bytes, top row first.
    __m256i luma = _mm256_packus_epi32(top.luma, bottom.luma);
    luma = _mm256_packus_epi16(luma, luma);
    luma = _mm256_permutevar8x32_epi32(luma, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
    __m128i both = _mm256_castsi256_si128(luma);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(luma_top + group * 8), both);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(luma_bottom + group * 8), _mm_srli_si128(both, 8));
    // Chroma: the two rows added, then neighbours: [Cb 0+1, 2+3, 4+5, 6+7, Cr likewise].
    __m256i sums = _mm256_hadd_epi32(_mm256_add_epi32(top.blue_diff, bottom.blue_diff),
                                     _mm256_add_epi32(top.red_diff, bottom.red_diff));
    sums = _mm256_permutevar8x32_epi32(sums, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    // A group starts at an even chroma column: the bias goes 1, 2, 1, 2.
    __m256i averages = _mm256_srli_epi32(_mm256_add_epi32(sums, _mm256_setr_epi32(1, 2, 1, 2, 1, 2, 1, 2)), 2);
    averages = _mm256_packus_epi32(averages, averages);
    averages = _mm256_packus_epi16(averages, averages);
    std::uint32_t blue = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(averages)));
    std::uint32_t red = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_extracti128_si256(averages, 1)));
    std::memcpy(blue_diff + group * 4, &blue, 4);
    std::memcpy(red_diff + group * 4, &red, 4);
  }
};

}  // namespace

// The groups side by side (a picture of the screen's own width), then those picked out of two
// or four loads, then the rest gathered pixel by pixel.
template <std::size_t kRows, class Sink>
__attribute__((target("avx2"))) void Downscaler::each_vector_group(const std::uint8_t* const (&rows)[kRows],
                                                                   Sink sink) const {
  std::size_t picked = eight_columns_.size();
  if (converts_) {
    for (std::size_t group = 0; group < vector_groups_; ++group) {
      std::array<__m256i, kRows> pixels;
      for (std::size_t r = 0; r < kRows; ++r) {
        const std::uint8_t* from = rows[r] + group * kGroupPixels * 4;
        _mm_prefetch(reinterpret_cast<const char*>(from + kPrefetchAheadBytes), _MM_HINT_T0);
        pixels[r] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
      }
      sink(group, pixels);
    }
    picked = vector_groups_;
  }
  if (pick_loads_ == 2) pick_groups<2>(rows, eight_columns_.data(), picked, sink);
  if (pick_loads_ == 4) pick_groups<4>(rows, eight_columns_.data(), picked, sink);
  for (std::size_t group = picked; group < vector_groups_; ++group) {
    __m256i offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column_bytes_.data() + group * kGroupPixels));
    std::array<__m256i, kRows> pixels;
    for (std::size_t r = 0; r < kRows; ++r) {
      pixels[r] = _mm256_i32gather_epi32(reinterpret_cast<const int*>(rows[r]), offsets, 1);
    }
    sink(group, pixels);
  }
}

PictureSize scaled_size(std::size_t width, std::size_t height, std::size_t max_width, std::size_t max_height) {
  float scale = std::min(static_cast<float>(max_width) / static_cast<float>(width),
                         static_cast<float>(max_height) / static_cast<float>(height));
  scale = std::min(scale, 1.0f);
  return {scaled_side(width, scale), scaled_side(height, scale)};
}

Downscaler::Downscaler(PictureSize source, PictureSize output)
    : source_(source), output_(output), column_bytes_(output.width) {
  for (std::size_t x = 0; x < output.width; ++x) {
    column_bytes_[x] = static_cast<std::uint32_t>((x * source.width) / output.width * 4);
  }
  if (!has_avx2()) return;
  // Each group stores four spare bytes past its pixels: the row's last two pixels or more are
  // always the tail's, so none run into the next row or past the picture.
  vector_groups_ = output.width < 2 ? 0 : (output.width - 2) / kGroupPixels;
  converts_ = output.width == source.width;
  if (converts_) return;
  // The leading groups are picked out of loads of 16 or 32 source pixels, as few as every
  // group's span allows, while the loads stay inside the source row; the rest are gathered.
  std::uint32_t widest = 0;
  for (std::size_t x = 0; x < vector_groups_ * kGroupPixels; x += kGroupPixels) {
    widest = std::max(widest, column_bytes_[x + kGroupPixels - 1] / 4 - column_bytes_[x] / 4 + 1);
  }
  pick_loads_ = widest <= 16 ? 2 : widest <= 32 ? 4 : 0;
  if (pick_loads_ == 0) return;
  std::uint32_t span = pick_loads_ * 8;
  for (std::size_t x = 0; x < vector_groups_ * kGroupPixels; x += kGroupPixels) {
    EightColumns group{};
    group.first_column = column_bytes_[x] / 4;
    if (group.first_column + span > source.width) break;
    for (std::size_t i = 0; i < kGroupPixels; ++i) group.offsets[i] = column_bytes_[x + i] / 4 - group.first_column;
    eight_columns_.push_back(group);
  }
}

std::size_t Downscaler::rows_within(std::size_t source_rows) const {
  // Row y is taken from source row y * h / H, which lies below n exactly when y * h < n * H.
  std::size_t rows = (source_rows * output_.height + source_.height - 1) / source_.height;
  return std::min(rows, output_.height);
}

void Downscaler::scale_row_tail(const std::uint8_t* row, std::size_t from_x, std::uint8_t* rgb_row) const {
  std::uint8_t* target = rgb_row + from_x * 3;
  // 4 bytes a pixel, the spare one overwritten by the next; the row's last pixel exactly 3.
  for (std::size_t x = from_x; x + 1 < output_.width; ++x, target += 3) {
    std::uint32_t rgb = rgb_of(row + column_bytes_[x]);
    std::memcpy(target, &rgb, 4);
  }
  std::uint32_t last = rgb_of(row + column_bytes_[output_.width - 1]);
  std::memcpy(target, &last, 3);
}

void Downscaler::scale_rows(const std::uint8_t* source, std::size_t row_bytes, std::size_t first, std::size_t end,
                            std::uint8_t* rgb) const {
  std::size_t rgb_row_bytes = output_.width * 3;
  for (std::size_t y = first; y < end; ++y) {
    const std::uint8_t* rows[1] = {source + source_row(y) * row_bytes};
    std::uint8_t* rgb_row = rgb + y * rgb_row_bytes;
    RgbSink sink{rgb_row};
    if (vector_groups_ > 0) each_vector_group(rows, sink);
    scale_row_tail(rows[0], vector_columns(), rgb_row);
  }
}

std::size_t Downscaler::ycc_rows_within(std::size_t source_rows) const {
  std::size_t rows = rows_within(source_rows);
  return rows == output_.height ? rows : rows / 2 * 2;
}

void Downscaler::sample_rgb_bytes(const std::vector<std::uint32_t>& offsets) {
  std::size_t rgb_row_bytes = output_.width * 3;
  sample_source_bytes_.clear();
  row_first_sample_.assign(output_.height + 1, 0);
  for (std::uint32_t offset : offsets) {
    std::size_t y = offset / rgb_row_bytes;
    std::size_t within = offset % rgb_row_bytes;
    if (y >= output_.height) break;
    // B G R X in the source: red is its byte 2, blue its byte 0.
    sample_source_bytes_.push_back(column_bytes_[within / 3] + 2 - static_cast<std::uint32_t>(within % 3));
    ++row_first_sample_[y + 1];
  }
  for (std::size_t y = 0; y < output_.height; ++y) row_first_sample_[y + 1] += row_first_sample_[y];
}

void Downscaler::copy_rgb_samples(const std::uint8_t* row, std::size_t y, std::uint8_t* samples) const {
  if (sample_source_bytes_.empty()) return;
  for (std::uint32_t i = row_first_sample_[y]; i < row_first_sample_[y + 1]; ++i) {
    samples[i] = row[sample_source_bytes_[i]];
  }
}

// Columns from `from_x` on, and the edge out to the planes' width: the last pixel repeated.
void Downscaler::ycc_pair_tail(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t from_x,
                               std::uint8_t* luma_top, std::uint8_t* luma_bottom, std::uint8_t* blue_diff,
                               std::uint8_t* red_diff) const {
  auto pixel = [&](const std::uint8_t* row, std::size_t x) {
    return row + column_bytes_[std::min(x, output_.width - 1)];
  };
  std::size_t luma_width = (output_.width + 15) / 16 * 16;
  for (std::size_t x = from_x; x < luma_width; ++x) {
    const std::uint8_t* upper = pixel(top, x);
    const std::uint8_t* lower = pixel(bottom, x);
    luma_top[x] = jpeg_luma(upper[2], upper[1], upper[0]);
    luma_bottom[x] = jpeg_luma(lower[2], lower[1], lower[0]);
  }
  for (std::size_t x = from_x / 2; x < luma_width / 2; ++x) {
    std::uint32_t blue = 0, red = 0;
    for (std::size_t corner = 0; corner < 4; ++corner) {
      const std::uint8_t* p = pixel(corner < 2 ? top : bottom, 2 * x + corner % 2);
      blue += jpeg_blue_diff(p[2], p[1], p[0]);
      red += jpeg_red_diff(p[2], p[1], p[0]);
    }
    blue_diff[x] = jpeg_chroma_average(blue, x);
    red_diff[x] = jpeg_chroma_average(red, x);
  }
}

void Downscaler::scale_rows_ycc(const std::uint8_t* source, std::size_t row_bytes, std::size_t first, std::size_t end,
                                YccFrame& ycc) const {
  std::size_t luma_stride = ycc.luma_stride();
  std::size_t chroma_stride = ycc.chroma_stride();
  for (std::size_t y = first; y < end; y += 2) {
    // A last row of its own is averaged with itself, as libjpeg repeats it.
    std::size_t below = std::min(y + 1, output_.height - 1);
    const std::uint8_t* rows[2] = {source + source_row(y) * row_bytes, source + source_row(below) * row_bytes};
    YccSink sink{ycc.luma.data() + y * luma_stride, ycc.luma.data() + below * luma_stride,
                 ycc.blue_diff.data() + y / 2 * chroma_stride, ycc.red_diff.data() + y / 2 * chroma_stride};
    if (vector_groups_ > 0) each_vector_group(rows, sink);
    ycc_pair_tail(rows[0], rows[1], vector_columns(), sink.luma_top, sink.luma_bottom, sink.blue_diff, sink.red_diff);
    copy_rgb_samples(rows[0], y, ycc.rgb_samples.data());
    if (below != y) copy_rgb_samples(rows[1], below, ycc.rgb_samples.data());
  }
  if (end == output_.height) pad_ycc_bottom(ycc);
}

std::optional<RgbFrame> downscale_bgra_to_rgb(std::span<const std::uint8_t> pixels, std::size_t width,
                                              std::size_t height, std::size_t max_width, std::size_t max_height,
                                              std::size_t row_bytes) {
  if (width == 0 || height == 0) return std::nullopt;
  if (row_bytes == 0) row_bytes = width * 4;
  if (row_bytes < width * 4 || pixels.size() < row_bytes * (height - 1) + width * 4) return std::nullopt;

  PictureSize out = scaled_size(width, height, max_width, max_height);
  Downscaler downscaler({width, height}, out);
  RgbFrame frame{
      .rgb = std::vector<std::uint8_t>(out.width * out.height * 3), .width = out.width, .height = out.height};
  downscaler.scale_rows(pixels.data(), row_bytes, 0, out.height, frame.rgb.data());
  return frame;
}

}  // namespace tavro::platform
