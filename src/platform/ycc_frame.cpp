#include "platform/ycc_frame.h"

#include <algorithm>
#include <cstring>

namespace tavro::platform {

void YccFrame::resize(std::size_t new_width, std::size_t new_height) {
  width = new_width;
  height = new_height;
  luma.resize(luma_stride() * padded_rows());
  blue_diff.resize(chroma_stride() * padded_rows() / 2);
  red_diff.resize(chroma_stride() * padded_rows() / 2);
}

void pad_ycc_bottom(YccFrame& frame) {
  auto repeat_last = [](std::vector<std::uint8_t>& plane, std::size_t stride, std::size_t rows, std::size_t all) {
    const std::uint8_t* last = plane.data() + (rows - 1) * stride;
    for (std::size_t row = rows; row < all; ++row) std::memcpy(plane.data() + row * stride, last, stride);
  };
  repeat_last(frame.luma, frame.luma_stride(), frame.height, frame.padded_rows());
  std::size_t chroma_rows = (frame.height + 1) / 2;
  repeat_last(frame.blue_diff, frame.chroma_stride(), chroma_rows, frame.padded_rows() / 2);
  repeat_last(frame.red_diff, frame.chroma_stride(), chroma_rows, frame.padded_rows() / 2);
}

YccFrame ycc_from_rgb(const RgbFrame& frame) {
  YccFrame ycc;
  ycc.resize(frame.width, frame.height);
  // Beyond the last column and row, the last ones again.
  auto pixel = [&](std::size_t x, std::size_t y) {
    return frame.rgb.data() + (std::min(y, frame.height - 1) * frame.width + std::min(x, frame.width - 1)) * 3;
  };
  for (std::size_t y = 0; y < frame.height; ++y) {
    for (std::size_t x = 0; x < ycc.luma_stride(); ++x) {
      const std::uint8_t* p = pixel(x, y);
      ycc.luma[y * ycc.luma_stride() + x] = jpeg_luma(p[0], p[1], p[2]);
    }
  }
  for (std::size_t y = 0; y < (frame.height + 1) / 2; ++y) {
    for (std::size_t x = 0; x < ycc.chroma_stride(); ++x) {
      std::uint32_t blue = 0, red = 0;
      for (std::size_t corner = 0; corner < 4; ++corner) {
        const std::uint8_t* p = pixel(2 * x + corner % 2, 2 * y + corner / 2);
        blue += jpeg_blue_diff(p[0], p[1], p[2]);
        red += jpeg_red_diff(p[0], p[1], p[2]);
      }
      ycc.blue_diff[y * ycc.chroma_stride() + x] = jpeg_chroma_average(blue, x);
      ycc.red_diff[y * ycc.chroma_stride() + x] = jpeg_chroma_average(red, x);
    }
  }
  pad_ycc_bottom(ycc);
  return ycc;
}

}  // namespace tavro::platform
