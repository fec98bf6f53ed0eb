#include "platform/downscale.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace tavro::platform {
namespace {

constexpr std::uint32_t kVectorSourceSpan = 16;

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

}  // namespace

// Each group: two loads of eight source pixels and the eight output pixels picked out of them.
__attribute__((target("avx2"))) void Downscaler::pick_groups(const std::uint8_t* row, const EightColumns* groups,
                                                              std::size_t count, std::uint8_t* rgb) {
  const __m256i seven = _mm256_set1_epi32(7);
  for (const EightColumns* group = groups; group != groups + count; ++group, rgb += 24) {
    __m256i offsets = _mm256_load_si256(reinterpret_cast<const __m256i*>(group->offsets));
    const std::uint8_t* source = row + std::size_t{group->first_column} * 4;
    __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 32));
    __m256i from_low = _mm256_permutevar8x32_epi32(low, offsets);
    __m256i from_high = _mm256_permutevar8x32_epi32(high, offsets);
    store_rgb(_mm256_blendv_epi8(from_low, from_high, _mm256_cmpgt_epi32(offsets, seven)), rgb);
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
  // Each group stores four spare bytes past its pixels: the row's last pixels are always the
  // tail's, so none run into the next row or past the picture.
  vector_groups_ = (output.width - 1) / kGroupPixels;
  for (std::size_t x = 0; x < vector_groups_ * kGroupPixels; x += kGroupPixels) {
    EightColumns group{};
    group.first_column = column_bytes_[x] / 4;
    // The two loads stay inside the source row.
    bool within = group.first_column + kVectorSourceSpan <= source.width;
    for (std::size_t i = 0; i < kGroupPixels; ++i) {
      group.offsets[i] = column_bytes_[x + i] / 4 - group.first_column;
      within = within && group.offsets[i] < kVectorSourceSpan;
    }
    if (!within) {
      eight_columns_.clear();
      return;
    }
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
    if (!eight_columns_.empty()) {
      pick_groups(row, eight_columns_.data(), vector_groups_, rgb_row);
    } else if (vector_groups_ > 0) {
      gather_groups(row, column_bytes_.data(), vector_groups_, rgb_row);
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
