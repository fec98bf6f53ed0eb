#pragma once

namespace tavro::helper {

// The "--service" mode: runs the helper service until it is stopped. Returns at once, with
// a log line, when the process was not started by the service manager.
void run_service_dispatcher();

}  // namespace tavro::helper
