// Paints the window icon: a rounded square with a diagonal blue gradient, a large white
// "T" and a green dot in a navy ring at the lower right. Writes a 256x256 RGBA PNG.
//   icon_painter assets/icon.png
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSide = 256;
constexpr int kSamples = 4;  // per axis, for smooth edges

struct Colour {
  double r, g, b, a;
};

constexpr Colour kLightBlue{0x4F / 255.0, 0xA8 / 255.0, 0xFF / 255.0, 1};
constexpr Colour kNavy{0x0B / 255.0, 0x2A / 255.0, 0x4A / 255.0, 1};
constexpr Colour kRingNavy{0x0A / 255.0, 0x1F / 255.0, 0x38 / 255.0, 1};
constexpr Colour kGreen{0x22 / 255.0, 0xA0 / 255.0, 0x4B / 255.0, 1};
constexpr Colour kWhite{1, 1, 1, 1};
constexpr Colour kClear{0, 0, 0, 0};

Colour mix(Colour from, Colour to, double t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

bool inside_rounded_square(double x, double y) {
  constexpr double kLow = 8, kHigh = 248, kRadius = 52;
  double cx = std::clamp(x, kLow + kRadius, kHigh - kRadius);
  double cy = std::clamp(y, kLow + kRadius, kHigh - kRadius);
  if (x < kLow || x > kHigh || y < kLow || y > kHigh) return false;
  return std::hypot(x - cx, y - cy) <= kRadius;
}

bool inside_box(double x, double y, double left, double top, double right, double bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

bool inside_letter(double x, double y) {
  return inside_box(x, y, 62, 58, 194, 98) || inside_box(x, y, 108, 58, 148, 206);
}

double distance_to_dot(double x, double y) { return std::hypot(x - 190, y - 190); }

Colour sample(double x, double y) {
  if (!inside_rounded_square(x, y)) return kClear;
  double d = distance_to_dot(x, y);
  if (d <= 26) return kGreen;
  if (d <= 38) return kRingNavy;
  if (inside_letter(x, y)) return kWhite;
  return mix(kLightBlue, kNavy, std::clamp((x + y) / (2.0 * kSide), 0.0, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icon_painter OUTPUT.png\n");
    return 2;
  }
  std::vector<std::uint8_t> pixels(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // Average premultiplied colour over the samples, then store it straight.
      Colour sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          Colour c = sample(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
        }
      }
      double count = kSamples * kSamples;
      double alpha = sum.a / count;
      std::array<double, 4> out = {alpha > 0 ? sum.r / sum.a : 0, alpha > 0 ? sum.g / sum.a : 0,
                                   alpha > 0 ? sum.b / sum.a : 0, alpha};
      for (int i = 0; i < 4; ++i) {
        pixels[(y * kSide + x) * 4 + i] = static_cast<std::uint8_t>(std::lround(std::clamp(out[i], 0.0, 1.0) * 255));
      }
    }
  }
  if (stbi_write_png(argv[1], kSide, kSide, 4, pixels.data(), kSide * 4) == 0) {
    std::fprintf(stderr, "icon_painter: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
