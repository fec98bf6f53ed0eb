#pragma once
// This thread's own connection to the display named by DISPLAY, for capture and injection.
// Protocol errors of our requests are caught and reported instead of ending the process.
#include <X11/Xlib.h>

#include <memory>

namespace tavro::platform {

class X11Connection {
 public:
  // None when DISPLAY names no display that accepts us.
  static std::unique_ptr<X11Connection> open();
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  // RandR 1.5 or later: the server keeps a list of monitors with a primary one.
  bool has_monitors() const { return has_monitors_; }

  // Runs requests, waits for the server to have handled them and tells whether all succeeded.
  template <class Fn>
  bool checked(Fn&& requests) {
    failed_ = false;
    std::forward<Fn>(requests)();
    XSync(display_, False);
    return !failed_;
  }

 private:
  explicit X11Connection(Display* display);
  friend int trap_errors(Display* display, XErrorEvent* error);

  Display* display_;
  bool has_monitors_ = false;
  bool failed_ = false;  // an error arrived for this connection since the last checked()
};

struct MonitorRect {
  int x = 0;
  int y = 0;
  std::size_t width = 0;
  std::size_t height = 0;
};

// The primary monitor from RandR (the first one when none is primary), else the whole screen.
MonitorRect primary_monitor(X11Connection& connection);

}  // namespace tavro::platform
