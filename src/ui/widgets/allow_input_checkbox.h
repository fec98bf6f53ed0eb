#pragma once
// The allow-input checkbox of the being-controlled screen and the settings menu.
#include "net/session_shared.h"

namespace tavro::ui {

// Drawn from a copy of the flag, which a click writes back: the session thread, which takes
// the lock for every datagram, never waits for the drawing.
void allow_input_checkbox(const char* label, const net::SessionShared& session);

}  // namespace tavro::ui
