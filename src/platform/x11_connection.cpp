#include "platform/x11_connection.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <mutex>

namespace tavro::platform {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

ErrorHandler previous_handler = nullptr;
// This thread's open connections, linked through the connections themselves: a connection is
// used only by the thread that opened it, so that thread handles its errors. A plain pointer has
// no destructor, so the list stays valid while the thread's other thread_local objects (the
// capture and injection state holding connections) are destroyed at its exit.
thread_local X11Connection* trapping = nullptr;

void install_trap_once();

}  // namespace

// Process-wide, chained: errors of other connections (the window's) go where they went before.
int trap_errors(Display* display, XErrorEvent* error) {
  for (X11Connection* connection = trapping; connection != nullptr; connection = connection->next_trapping_) {
    if (connection->display_ == display) {
      connection->failed_ = true;
      return 0;
    }
  }
  return previous_handler != nullptr ? previous_handler(display, error) : 0;
}

namespace {

void install_trap_once() {
  static std::once_flag once;
  std::call_once(once, [] { previous_handler = XSetErrorHandler(trap_errors); });
}

// A monitor reaching beyond the screen is cut to it: the server refuses reads outside.
MonitorRect visible_part(const MonitorRect& rect, const MonitorRect& screen) {
  int left = std::max(rect.x, 0);
  int top = std::max(rect.y, 0);
  int right = std::min(rect.x + static_cast<int>(rect.width), static_cast<int>(screen.width));
  int bottom = std::min(rect.y + static_cast<int>(rect.height), static_cast<int>(screen.height));
  if (right <= left || bottom <= top) return screen;
  return {.x = left,
          .y = top,
          .width = static_cast<std::size_t>(right - left),
          .height = static_cast<std::size_t>(bottom - top)};
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(std::string_view display_name) {
  install_trap_once();
  std::string name(display_name);
  Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (display == nullptr) return nullptr;
  return std::unique_ptr<X11Connection>(new X11Connection(display, display_name));
}

X11Connection::X11Connection(Display* display, std::string_view display_name)
    : display_(display), display_name_(display_name), next_trapping_(trapping) {
  trapping = this;
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  has_monitors_ = XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
                  (major > 1 || minor >= 5);
}

X11Connection::~X11Connection() {
  XCloseDisplay(display_);
  for (X11Connection** link = &trapping; *link != nullptr; link = &(*link)->next_trapping_) {
    if (*link == this) {
      *link = next_trapping_;
      break;
    }
  }
}

MonitorRect primary_monitor(X11Connection& connection) {
  Display* display = connection.display();
  MonitorRect whole{.width = static_cast<std::size_t>(DisplayWidth(display, DefaultScreen(display))),
                    .height = static_cast<std::size_t>(DisplayHeight(display, DefaultScreen(display)))};
  if (!connection.has_monitors()) return whole;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, connection.root(), True, &count);
  if (monitors == nullptr) return whole;
  MonitorRect rect = whole;
  if (count > 0) {
    XRRMonitorInfo* primary =
        std::find_if(monitors, monitors + count, [](const XRRMonitorInfo& m) { return m.primary; });
    const XRRMonitorInfo& chosen = primary != monitors + count ? *primary : monitors[0];
    if (chosen.width > 0 && chosen.height > 0) {
      rect = {.x = chosen.x,
              .y = chosen.y,
              .width = static_cast<std::size_t>(chosen.width),
              .height = static_cast<std::size_t>(chosen.height)};
    }
  }
  XRRFreeMonitors(monitors);
  return visible_part(rect, whole);
}

}  // namespace tavro::platform
