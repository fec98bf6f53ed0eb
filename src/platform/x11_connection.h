#pragma once
// A thread's own connection to one display, for capture and injection. Protocol errors of our
// requests are caught and reported instead of ending the process.
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <string_view>

namespace tavro::platform {

class X11Connection {
 public:
  // None when the display (an empty name: the one in DISPLAY) does not accept us.
  static std::unique_ptr<X11Connection> open(std::string_view display_name);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }
  // The name it was opened with.
  const std::string& display_name() const { return display_name_; }

  // RandR 1.5 or later: the server keeps a list of monitors with a primary one.
  bool has_monitors() const { return has_monitors_; }

  // Runs requests, waits for the server to have handled them and tells whether all succeeded.
  template <class Fn>
  bool checked(Fn&& requests) {
    clear_failed();
    std::forward<Fn>(requests)();
    XSync(display_, False);
    return !failed_;
  }

  // For requests whose own reply tells they were handled: clear, send, wait, then ask.
  void clear_failed() { failed_ = false; }
  bool failed() const { return failed_; }

 private:
  X11Connection(Display* display, std::string_view display_name);
  friend int trap_errors(Display* display, XErrorEvent* error);

  Display* display_;
  std::string display_name_;
  bool has_monitors_ = false;
  bool failed_ = false;  // an error arrived for this connection since the last clear_failed()
  X11Connection* next_trapping_ = nullptr;
};

// The connection a thread keeps in `held` for `display_name`: the one held when it is for that
// display, else a new one, opened after the old one (and all it holds) is gone. Context has a
// `connection` member and a static make(std::string_view) returning a unique_ptr or null.
template <class Context>
Context* context_for_display(std::unique_ptr<Context>& held, std::string_view display_name) {
  if (held && held->connection->display_name() == display_name) return held.get();
  held.reset();
  held = Context::make(display_name);
  return held.get();
}

struct MonitorRect {
  int x = 0;
  int y = 0;
  std::size_t width = 0;
  std::size_t height = 0;
};

// The primary monitor from RandR (the first one when none is primary), else the whole screen.
MonitorRect primary_monitor(X11Connection& connection);

}  // namespace tavro::platform
