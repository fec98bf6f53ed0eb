#pragma once
// What the window really is, read back from the window system rather than from SDL's own
// record: asked for full screen without a window manager, SDL notes it (and the screen's size)
// while the X window stays as it was.
#include <SDL.h>

namespace tavro::ui {

// On X11 the window manager's state of the window; elsewhere SDL's flag.
bool window_is_full_screen(SDL_Window* window);

// Tells SDL that the window is not in full screen after all, and its size as it is.
void undo_full_screen_request(SDL_Window* window);

}  // namespace tavro::ui
