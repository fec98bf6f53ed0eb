// Glass-to-glass time of the remote view: the partner's screen (display B) changes colour, and
// the time until the changed pixel shows in the supporter's window (display A), read with
// XGetImage every 5 ms. Run by bench/glass_to_glass.sh inside its own network namespace.
//   glass-to-glass DISPLAY_B DISPLAY_A WINDOW X Y CHANGES
// Prints each time in milliseconds, then the median and the 95th percentile.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPollInterval = 5ms;
constexpr auto kGiveUpAfter = 5s;
// JPEG at quality 60 keeps a flat colour within a few steps.
constexpr int kTolerance = 24;

struct Rgb {
  int r, g, b;
};

bool close_to(unsigned long pixel, Rgb want) {
  int r = static_cast<int>((pixel >> 16) & 0xFF), g = static_cast<int>((pixel >> 8) & 0xFF),
      b = static_cast<int>(pixel & 0xFF);
  return std::abs(r - want.r) <= kTolerance && std::abs(g - want.g) <= kTolerance && std::abs(b - want.b) <= kTolerance;
}

void show_colour(Display* display, Rgb colour) {
  Window root = DefaultRootWindow(display);
  XSetWindowBackground(display, root, static_cast<unsigned long>(colour.r << 16 | colour.g << 8 | colour.b));
  XClearWindow(display, root);
  XSync(display, False);
}

std::optional<unsigned long> pixel_at(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: glass-to-glass DISPLAY_B DISPLAY_A WINDOW X Y CHANGES\n");
    return 2;
  }
  Display* partner = XOpenDisplay(argv[1]);
  Display* supporter = XOpenDisplay(argv[2]);
  if (partner == nullptr || supporter == nullptr) {
    std::fprintf(stderr, "glass-to-glass: cannot open the displays\n");
    return 1;
  }
  Window window = std::strtoul(argv[3], nullptr, 0);
  int x = std::atoi(argv[4]), y = std::atoi(argv[5]), changes = std::atoi(argv[6]);
  const std::vector<Rgb> colours = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 40}, {40, 200, 200}};
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> pause_ms(150, 450);  // out of step with the 100 ms capture
  std::vector<double> times;
  for (int i = 0; i < changes; ++i) {
    Rgb colour = colours[static_cast<std::size_t>(i) % colours.size()];
    show_colour(partner, colour);
    Clock::time_point shown = Clock::now();
    for (;;) {
      std::optional<unsigned long> pixel = pixel_at(supporter, window, x, y);
      if (pixel && close_to(*pixel, colour)) break;
      if (Clock::now() - shown > kGiveUpAfter) {
        std::fprintf(stderr, "glass-to-glass: change %d did not show within 5 s\n", i);
        return 1;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - shown).count();
    times.push_back(ms);
    std::printf("%.1f\n", ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
  }
  std::printf("median %.1f ms, p95 %.1f ms over %d changes\n", percentile(times, 0.5), percentile(times, 0.95),
              changes);
  XCloseDisplay(partner);
  XCloseDisplay(supporter);
  return 0;
}
