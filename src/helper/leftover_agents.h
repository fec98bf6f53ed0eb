#pragma once
// Desktop agents that outlived their service: each holds its pipe's first-instance lock, and
// the lock tells which process it is.

namespace tavro::helper {

// Ends every desktop agent that holds a pipe's lock and waits until each has ended; logs each.
// Called where no agent of this service may be running: a service's start, a removal.
void end_desktop_agents();

}  // namespace tavro::helper
