#pragma once
// Shows a BGRX picture as the root window's background, so captures of the screen read it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace tavro::test {

// An image in the display's own format as the root window's background.
inline void show_image_on_root(Display* display, XImage* image) {
  int screen = DefaultScreen(display);
  Window root = RootWindow(display, screen);
  auto width = static_cast<unsigned>(image->width);
  auto height = static_cast<unsigned>(image->height);
  Pixmap pixmap = XCreatePixmap(display, root, width, height, static_cast<unsigned>(DefaultDepth(display, screen)));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, width, height);
  XSetWindowBackgroundPixmap(display, root, pixmap);
  XClearWindow(display, root);
  XFreeGC(display, gc);
  XFreePixmap(display, pixmap);
  XSync(display, False);
}

inline bool show_on_root(Display* display, std::vector<std::uint8_t>& bgrx, unsigned width, unsigned height) {
  int screen = DefaultScreen(display);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, 0,
                               reinterpret_cast<char*>(bgrx.data()), width, height, 32, static_cast<int>(width * 4));
  if (image == nullptr) return false;
  show_image_on_root(display, image);
  image->data = nullptr;  // the pixels stay the caller's
  XDestroyImage(image);
  return true;
}

}  // namespace tavro::test
