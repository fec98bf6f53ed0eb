#include "platform/x11_connection.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace tavro::platform {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

ErrorHandler previous_handler = nullptr;
// A connection is used only by the thread that opened it, so that thread handles its errors.
thread_local std::vector<X11Connection*> trapping;

void install_trap_once();

}  // namespace

// Process-wide, chained: errors of other connections (the window's) go where they went before.
int trap_errors(Display* display, XErrorEvent* error) {
  for (X11Connection* connection : trapping) {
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
  return {.x = left, .y = top, .width = static_cast<std::size_t>(right - left),
          .height = static_cast<std::size_t>(bottom - top)};
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open() {
  install_trap_once();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display) : display_(display) {
  trapping.push_back(this);
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  has_monitors_ = XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
                  (major > 1 || minor >= 5);
}

X11Connection::~X11Connection() {
  XCloseDisplay(display_);
  std::erase(trapping, this);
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
    XRRMonitorInfo* primary = std::find_if(monitors, monitors + count, [](const XRRMonitorInfo& m) { return m.primary; });
    const XRRMonitorInfo& chosen = primary != monitors + count ? *primary : monitors[0];
    if (chosen.width > 0 && chosen.height > 0) {
      rect = {.x = chosen.x, .y = chosen.y, .width = static_cast<std::size_t>(chosen.width),
              .height = static_cast<std::size_t>(chosen.height)};
    }
  }
  XRRFreeMonitors(monitors);
  return visible_part(rect, whole);
}

}  // namespace tavro::platform
