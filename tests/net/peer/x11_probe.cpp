// The X client of the end-to-end streaming test, on the display in DISPLAY:
//   x11-probe show SEED            shows the desktop test picture SEED on the root window,
//                                  prints "shown" and stays until killed (the picture with it)
//   x11-probe psnr PNG SEED        PSNR (dB) of a 1600x900 PNG against picture SEED as streamed
//   x11-probe streamed SEED PNG    writes picture SEED as streamed (1600x900) to PNG
//   x11-probe keys                 prints the keys held down now, one name a line, then "end"
//   x11-probe buttons              prints the pointer buttons held down now, one number a line,
//                                  then "end"
//   x11-probe show-file PNG        shows the picture of a PNG file on the root window, as show
//   x11-probe capture PNG          writes the screen as streamed (scaled into 1600x900) to PNG
//   x11-probe psnr-files PNG PNG   PSNR (dB) of one picture against another of the same size
//   x11-probe watch                prints the input events that reach the screen, a line each:
//                                  ready, motion X Y, press B, release B, key-press NAME [shift] [ctrl],
//                                  key-release NAME
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/downscale.h"
#include "support/desktop_picture.h"
#include "support/x11_root_picture.h"

namespace {

using namespace tavro;

int show(Display* display, unsigned seed) {
  auto picture = test::desktop_picture_bgrx(1920, 1080, seed);
  if (!test::show_on_root(display, picture, 1920, 1080)) return 1;
  std::printf("shown\n");
  std::fflush(stdout);
  for (;;) pause();
}

int psnr(const char* path, unsigned seed) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path, &width, &height, &channels, 3);
  if (pixels == nullptr || width != 1600 || height != 900) {
    std::fprintf(stderr, "x11-probe: %s is not a 1600x900 picture\n", path);
    return 1;
  }
  std::vector<std::uint8_t> got(pixels, pixels + 1600 * 900 * 3);
  stbi_image_free(pixels);
  auto source = test::desktop_picture_bgrx(1920, 1080, seed);
  auto expected = platform::downscale_bgra_to_rgb(source, 1920, 1080, 1600, 900);
  std::printf("%.2f\n", test::psnr(got, expected->rgb));
  return 0;
}

int streamed(unsigned seed, const char* path) {
  auto source = test::desktop_picture_bgrx(1920, 1080, seed);
  auto picture = platform::downscale_bgra_to_rgb(source, 1920, 1080, 1600, 900);
  if (!picture || stbi_write_png(path, 1600, 900, 3, picture->rgb.data(), 1600 * 3) == 0) {
    std::fprintf(stderr, "x11-probe: could not write %s\n", path);
    return 1;
  }
  return 0;
}

int keys(Display* display) {
  char down[32] = {};
  XQueryKeymap(display, down);
  for (int code = 0; code < 256; ++code) {
    if ((down[code / 8] & (1 << (code % 8))) == 0) continue;
    const char* name = XKeysymToString(XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0));
    std::printf("%s\n", name ? name : "?");
  }
  std::printf("end\n");
  std::fflush(stdout);
  XCloseDisplay(display);
  return 0;
}

int buttons(Display* display) {
  Window root_return, child;
  int root_x, root_y, x, y;
  unsigned mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root_return, &child, &root_x, &root_y, &x, &y, &mask);
  const unsigned masks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
  for (unsigned i = 0; i < 5; ++i) {
    if ((mask & masks[i]) != 0) std::printf("%u\n", i + 1);
  }
  std::printf("end\n");
  std::fflush(stdout);
  XCloseDisplay(display);
  return 0;
}

std::optional<std::vector<std::uint8_t>> load_rgb(const char* path, int& width, int& height) {
  int channels = 0;
  stbi_uc* pixels = stbi_load(path, &width, &height, &channels, 3);
  if (pixels == nullptr) {
    std::fprintf(stderr, "x11-probe: %s is not a picture\n", path);
    return std::nullopt;
  }
  std::vector<std::uint8_t> rgb(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
  stbi_image_free(pixels);
  return rgb;
}

int show_file(Display* display, const char* path) {
  int width = 0, height = 0;
  auto rgb = load_rgb(path, width, height);
  if (!rgb) return 1;
  std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0, j = 0; i < rgb->size(); i += 3, j += 4) {
    bgrx[j] = (*rgb)[i + 2];
    bgrx[j + 1] = (*rgb)[i + 1];
    bgrx[j + 2] = (*rgb)[i];
  }
  if (!test::show_on_root(display, bgrx, static_cast<unsigned>(width), static_cast<unsigned>(height))) return 1;
  std::printf("shown\n");
  std::fflush(stdout);
  for (;;) pause();
}

int capture(Display* display, const char* path) {
  auto width = static_cast<unsigned>(DisplayWidth(display, 0)),
       height = static_cast<unsigned>(DisplayHeight(display, 0));
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap);
  if (image == nullptr || image->bits_per_pixel != 32) return 1;
  std::vector<std::uint8_t> bgrx(reinterpret_cast<std::uint8_t*>(image->data),
                                 reinterpret_cast<std::uint8_t*>(image->data) + std::size_t{width} * height * 4);
  XDestroyImage(image);
  auto picture = platform::downscale_bgra_to_rgb(bgrx, width, height, 1600, 900);
  if (!picture || stbi_write_png(path, static_cast<int>(picture->width), static_cast<int>(picture->height), 3,
                                 picture->rgb.data(), static_cast<int>(picture->width * 3)) == 0) {
    std::fprintf(stderr, "x11-probe: could not write %s\n", path);
    return 1;
  }
  return 0;
}

int psnr_files(const char* a, const char* b) {
  int width_a = 0, height_a = 0, width_b = 0, height_b = 0;
  auto first = load_rgb(a, width_a, height_a);
  auto second = load_rgb(b, width_b, height_b);
  if (!first || !second) return 1;
  std::printf("%.2f\n", test::psnr(*first, *second));
  return 0;
}

// An input-only window over the whole screen: it takes the events without hiding the picture.
int watch(Display* display) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask =
      PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
  Window window =
      XCreateWindow(display, DefaultRootWindow(display), 0, 0, DisplayWidth(display, 0), DisplayHeight(display, 0), 0,
                    0, InputOnly, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) {
      XSetInputFocus(display, window, RevertToParent, CurrentTime);
      XSync(display, False);
      std::printf("ready\n");
    } else if (event.type == MotionNotify) {
      std::printf("motion %d %d\n", event.xmotion.x_root, event.xmotion.y_root);
    } else if (event.type == ButtonPress || event.type == ButtonRelease) {
      std::printf("%s %u\n", event.type == ButtonPress ? "press" : "release", event.xbutton.button);
    } else if (event.type == KeyPress || event.type == KeyRelease) {
      const char* name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
      std::printf("%s %s%s%s\n", event.type == KeyPress ? "key-press" : "key-release", name ? name : "?",
                  (event.xkey.state & ShiftMask) != 0 ? " shift" : "",
                  (event.xkey.state & ControlMask) != 0 ? " ctrl" : "");
    }
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "psnr") return psnr(args[1].c_str(), std::stoul(args[2]));
  if (args.size() == 3 && args[0] == "streamed") return streamed(std::stoul(args[1]), args[2].c_str());
  if (args.size() == 3 && args[0] == "psnr-files") return psnr_files(args[1].c_str(), args[2].c_str());
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11-probe: no display\n");
    return 1;
  }
  if (args.size() == 2 && args[0] == "show") return show(display, std::stoul(args[1]));
  if (args.size() == 1 && args[0] == "watch") return watch(display);
  if (args.size() == 1 && args[0] == "keys") return keys(display);
  if (args.size() == 1 && args[0] == "buttons") return buttons(display);
  if (args.size() == 2 && args[0] == "show-file") return show_file(display, args[1].c_str());
  if (args.size() == 2 && args[0] == "capture") return capture(display, args[1].c_str());
  std::fprintf(
      stderr,
      "usage: x11-probe show SEED | psnr PNG SEED | streamed SEED PNG | watch | keys | buttons | show-file PNG |"
      " capture PNG | psnr-files PNG PNG\n");
  return 2;
}
