#include "platform/downscale.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace tavro::platform {
namespace {


std::size_t scaled_side(std::size_t side, float scale) {
  auto scaled = static_cast<std::size_t>(static_cast<float>(side) * scale);
  return std::max<std::size_t>(scaled, 1);
}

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

}  // namespace

// Each group: two or four loads of eight source pixels and the eight output pixels picked
// out of them.
template <int kLoads>
__attribute__((target("avx2"))) void Downscaler::pick_groups(const std::uint8_t* row, const EightColumns* groups,
                                                              std::size_t count, std::uint8_t* rgb) {
  for (const auto* group = groups; group != groups + count; ++group, rgb += 24) {
    __m256i offsets = _mm256_load_si256(reinterpret_cast<const __m256i*>(group->offsets));
    const std::uint8_t* source = row + std::size_t{group->first_column} * 4;
    // Bit 3 of an offset chooses between the loads of a pair, bit 4 between the pairs.
    __m256 picked = pick_from_pair(source, offsets, _mm256_castsi256_ps(_mm256_slli_epi32(offsets, 28)));
    if constexpr (kLoads == 4) {
      __m256 from_second_pair = pick_from_pair(source + 64, offsets, _mm256_castsi256_ps(_mm256_slli_epi32(offsets, 28)));
      picked = _mm256_blendv_ps(picked, from_second_pair, _mm256_castsi256_ps(_mm256_slli_epi32(offsets, 27)));
    }
    store_rgb(_mm256_castps_si256(picked), rgb);
  }
}

// Each group: eight pixels side by side, as a picture of the screen's own width has them.
__attribute__((target("avx2"))) void Downscaler::convert_groups(const std::uint8_t* row, std::size_t count,
                                                                 std::uint8_t* rgb) {
  for (std::size_t group = 0; group < count; ++group, row += kGroupPixels * 4, rgb += 24) {
    store_rgb(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)), rgb);
  }
}

// Each group: the eight output pixels gathered from wherever they lie in the row.
__attribute__((target("avx2"))) void Downscaler::gather_groups(const std::uint8_t* row,
                                                                const std::uint32_t* column_bytes, std::size_t count,
                                                                std::uint8_t* rgb) {
  for (std::size_t group = 0; group < count; ++group, column_bytes += kGroupPixels, rgb += 24) {
    __m256i offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column_bytes));
    store_rgb(_mm256_i32gather_epi32(reinterpret_cast<const int*>(row), offsets, 1), rgb);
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
    const std::uint8_t* row = source + source_row(y) * row_bytes;
    std::uint8_t* rgb_row = rgb + y * rgb_row_bytes;
    std::size_t picked = eight_columns_.size();
    if (converts_) {
      convert_groups(row, vector_groups_, rgb_row);
      picked = vector_groups_;
    }
    if (pick_loads_ == 2) pick_groups<2>(row, eight_columns_.data(), picked, rgb_row);
    if (pick_loads_ == 4) pick_groups<4>(row, eight_columns_.data(), picked, rgb_row);
    if (picked < vector_groups_) {
      gather_groups(row, column_bytes_.data() + picked * kGroupPixels, vector_groups_ - picked,
                    rgb_row + picked * kGroupPixels * 3);
    }
    scale_row_tail(row, vector_columns(), rgb_row);
  }
}

std::optional<RgbFrame> downscale_bgra_to_rgb(std::span<const std::uint8_t> pixels, std::size_t width,
                                              std::size_t height, std::size_t max_width, std::size_t max_height,
                                              std::size_t row_bytes) {
  if (width == 0 || height == 0) return std::nullopt;
  if (row_bytes == 0) row_bytes = width * 4;
  if (row_bytes < width * 4 || pixels.size() < row_bytes * (height - 1) + width * 4) return std::nullopt;

  PictureSize out = scaled_size(width, height, max_width, max_height);
  Downscaler downscaler({width, height}, out);
  RgbFrame frame{.rgb = std::vector<std::uint8_t>(out.width * out.height * 3), .width = out.width, .height = out.height};
  downscaler.scale_rows(pixels.data(), row_bytes, 0, out.height, frame.rgb.data());
  return frame;
}

}  // namespace tavro::platform
