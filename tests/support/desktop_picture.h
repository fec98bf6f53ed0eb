#pragma once
// A desktop-like test picture (sky gradient, windows with title bars, text-like strokes, a
// photo-like patch) as 32-bit BGRX pixels, and the picture quality measure of the tests.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace tavro::test {

inline std::vector<std::uint8_t> desktop_picture_bgrx(std::size_t width, std::size_t height, unsigned seed = 1) {
  std::vector<std::uint8_t> pixels(width * height * 4);
  auto put = [&](std::size_t x, std::size_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = &pixels[(y * width + x) * 4];
    p[0] = b;
    p[1] = g;
    p[2] = r;
    p[3] = 0;
  };
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      put(x, y, static_cast<std::uint8_t>(30 + 60 * y / height), static_cast<std::uint8_t>(80 + 100 * x / width),
          static_cast<std::uint8_t>(160 + (seed * 13 + 60 * y / height) % 90));
    }
  }
  auto fill = [&](std::size_t left, std::size_t top, std::size_t w, std::size_t h, std::uint8_t r, std::uint8_t g,
                  std::uint8_t b) {
    for (std::size_t y = top; y < top + h && y < height; ++y)
      for (std::size_t x = left; x < left + w && x < width; ++x) put(x, y, r, g, b);
  };
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int window = 0; window < 5; ++window) {
    std::size_t w = width / 4 + next() % (width / 4);
    std::size_t h = height / 4 + next() % (height / 4);
    std::size_t left = next() % (width - w);
    std::size_t top = next() % (height - h);
    fill(left, top, w, h, 240, 240, 236);
    fill(left, top, w, 28, 50, 90, static_cast<std::uint8_t>(150 + window * 20));
    // Lines of "text": short dark strokes of varying length.
    for (std::size_t line = top + 44; line + 12 < top + h; line += 24) {
      std::size_t x = left + 12;
      while (x + 40 < left + w) {
        std::size_t word = 10 + next() % 50;
        for (std::size_t stroke = 0; stroke < word && x + stroke < left + w; stroke += 5)
          fill(x + stroke, line + next() % 3, 2, 8 + next() % 4, 60, 60, 70);
        x += word + 12;
      }
    }
  }
  // A photo-like patch of smooth waves.
  for (std::size_t y = height / 2; y < height / 2 + height / 5; ++y) {
    for (std::size_t x = width / 10; x < width / 10 + width / 5; ++x) {
      double v = std::sin(static_cast<double>(x) / 23.0 + seed) * std::cos(static_cast<double>(y) / 17.0);
      put(x, y, static_cast<std::uint8_t>(128 + 100 * v), static_cast<std::uint8_t>(100 + 60 * v),
          static_cast<std::uint8_t>(90 - 50 * v));
    }
  }
  return pixels;
}

// Peak signal-to-noise ratio of two pictures with the same layout, over every byte; dB.
inline double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double squared = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    squared += d * d;
  }
  if (squared == 0) return std::numeric_limits<double>::infinity();
  return 10.0 * std::log10(255.0 * 255.0 / (squared / static_cast<double>(a.size())));
}

}  // namespace tavro::test
