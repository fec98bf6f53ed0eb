#include "ui/shell/window_state.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <optional>

namespace tavro::ui {
namespace {

bool sdl_full_screen(SDL_Window* window) { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

// Whether _NET_WM_STATE, which only the window manager writes on a shown window, holds
// _NET_WM_STATE_FULLSCREEN.
bool net_wm_full_screen(Display* display, Window window) {
  Atom state = XInternAtom(display, "_NET_WM_STATE", True);
  Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (state == None || full_screen == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  constexpr long kMostStates = 64;
  if (XGetWindowProperty(display, window, state, 0, kMostStates, False, XA_ATOM, &type, &format, &count, &left,
                         &data) != Success) {
    return false;
  }
  bool found = false;
  if (data != nullptr && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == full_screen;
  }
  if (data != nullptr) XFree(data);
  return found;
}

std::optional<SDL_SysWMinfo> x11_info(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return info;
}

}  // namespace

bool window_is_full_screen(SDL_Window* window) {
  std::optional<SDL_SysWMinfo> info = x11_info(window);
  if (!info) return sdl_full_screen(window);
  return net_wm_full_screen(info->info.x11.display, info->info.x11.window);
}

void undo_full_screen_request(SDL_Window* window) {
  SDL_SetWindowFullscreen(window, 0);
  // SDL took the screen's size for the window and nothing has told it otherwise since.
  std::optional<SDL_SysWMinfo> info = x11_info(window);
  XWindowAttributes attributes{};
  if (info && XGetWindowAttributes(info->info.x11.display, info->info.x11.window, &attributes) != 0) {
    SDL_SetWindowSize(window, attributes.width, attributes.height);
  }
}

}  // namespace tavro::ui
