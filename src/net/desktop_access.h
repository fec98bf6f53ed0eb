#pragma once
// The local desktop as the session uses it: through the desktop agent when it is there,
// else directly.
#include "net/input_event.h"

namespace tavro::net {

// Injects one partner input event on this PC.
void inject_input_any(const InputEvent& event);

}  // namespace tavro::net
