#pragma once
// The partner session keeps the same replay window as the tunnel.
#include "crypto/replay_window.h"

namespace tavro::net {

using crypto::accept_counter;
using crypto::ReplayWindow;

}  // namespace tavro::net
