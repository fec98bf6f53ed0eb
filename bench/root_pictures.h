#pragma once
// A display of its own at one screen size whose whole screen shows one of a set of pictures at
// a time; each is kept as a pixmap, so a change is one cheap switch in the server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture_bench.h"
#include "support/xvfb_server.h"

namespace tavro::bench {

class RootPictures {
 public:
  RootPictures(ScreenSize screen, const std::vector<std::vector<std::uint8_t>>& pictures)
      : server_(std::make_unique<test::XvfbServer>(screen.name() + "x24")) {
    if (server_->display_name().empty()) return;
    // Kept open for the whole run: when its last client leaves, a server may reset.
    display_ = XOpenDisplay(server_->display_name().c_str());
    if (display_ == nullptr || static_cast<std::size_t>(DisplayWidth(display_, 0)) != screen.width) return;
    int screen_number = DefaultScreen(display_);
    Window root = RootWindow(display_, screen_number);
    for (const std::vector<std::uint8_t>& bgrx : pictures) {
      XImage* image = XCreateImage(
          display_, DefaultVisual(display_, screen_number), DefaultDepth(display_, screen_number), ZPixmap, 0,
          const_cast<char*>(reinterpret_cast<const char*>(bgrx.data())), static_cast<unsigned>(screen.width),
          static_cast<unsigned>(screen.height), 32, static_cast<int>(screen.width * 4));
      Pixmap pixmap =
          XCreatePixmap(display_, root, static_cast<unsigned>(screen.width), static_cast<unsigned>(screen.height),
                        static_cast<unsigned>(DefaultDepth(display_, screen_number)));
      GC gc = XCreateGC(display_, pixmap, 0, nullptr);
      XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(screen.width),
                static_cast<unsigned>(screen.height));
      XFreeGC(display_, gc);
      image->data = nullptr;  // the pixels stay the caller's
      XDestroyImage(image);
      pixmaps_.push_back(pixmap);
    }
    show(0);
  }
  ~RootPictures() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  RootPictures(const RootPictures&) = delete;
  RootPictures& operator=(const RootPictures&) = delete;

  bool ready() const { return !pixmaps_.empty(); }
  const std::string& display_name() const { return server_->display_name(); }

  // Picture k fills the screen once this returns.
  void show(std::size_t k) {
    Window root = DefaultRootWindow(display_);
    XSetWindowBackgroundPixmap(display_, root, pixmaps_[k]);
    XClearWindow(display_, root);
    XSync(display_, False);
  }

 private:
  std::unique_ptr<test::XvfbServer> server_;
  Display* display_ = nullptr;
  std::vector<Pixmap> pixmaps_;
};

}  // namespace tavro::bench
