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

  // Runs requests, waits for the server to have handled them and tells whether all succeeded.
  template <class Fn>
  bool checked(Fn&& requests) {
    begin_trap();
    std::forward<Fn>(requests)();
    return end_trap();
  }

 private:
  explicit X11Connection(Display* display) : display_(display) {}
  void begin_trap();
  bool end_trap();

  Display* display_;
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
