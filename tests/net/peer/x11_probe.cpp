// The X client of the end-to-end streaming test, on the display in DISPLAY:
//   x11-probe show SEED            shows the desktop test picture SEED on the root window,
//                                  prints "shown" and stays until killed (the picture with it)
//   x11-probe psnr PNG SEED        PSNR (dB) of a 1600x900 PNG against picture SEED as streamed
//   x11-probe streamed SEED PNG    writes picture SEED as streamed (1600x900) to PNG
//   x11-probe keys                 prints the keys held down now, one name a line, then "end"
//   x11-probe buttons              prints the pointer buttons held down now, one number a line,
//                                  then "end"
//   x11-probe watch                prints the input events that reach the screen, a line each:
//                                  ready, motion X Y, press B, release B, key-press NAME [shift] [ctrl],
//                                  key-release NAME
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// XQueryPointer's button mask, which is what the server holds down whoever pressed it.
int buttons(Display* display) {
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &x, &y, &mask);
  const unsigned int button_masks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
  for (int i = 0; i < 5; ++i) {
    if ((mask & button_masks[i]) != 0) std::printf("%d\n", i + 1);
  }
  std::printf("end\n");
  std::fflush(stdout);
  XCloseDisplay(display);
  return 0;
}

// An input-only window over the whole screen: it takes the events without hiding the picture.
int watch(Display* display) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = PointerMotionMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask |
                          StructureNotifyMask;
  Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, DisplayWidth(display, 0),
                                DisplayHeight(display, 0), 0, 0, InputOnly, CopyFromParent,
                                CWOverrideRedirect | CWEventMask, &attributes);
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
                  (event.xkey.state & ShiftMask) != 0 ? " shift" : "", (event.xkey.state & ControlMask) != 0 ? " ctrl" : "");
    }
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "psnr") return psnr(args[1].c_str(), std::stoul(args[2]));
  if (args.size() == 3 && args[0] == "streamed") return streamed(std::stoul(args[1]), args[2].c_str());
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11-probe: no display\n");
    return 1;
  }
  if (args.size() == 2 && args[0] == "show") return show(display, std::stoul(args[1]));
  if (args.size() == 1 && args[0] == "watch") return watch(display);
  if (args.size() == 1 && args[0] == "keys") return keys(display);
  if (args.size() == 1 && args[0] == "buttons") return buttons(display);
  std::fprintf(stderr, "usage: x11-probe show SEED | psnr PNG SEED | streamed SEED PNG | watch | keys | buttons\n");
  return 2;
}
