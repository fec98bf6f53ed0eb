#pragma once
#include <string>

namespace tavro::helper {

// The busy flag and the last message of a helper action, shared (as Shared<HelperStatus>)
// between the window, the helper set-up thread and the helper action threads. Every writer
// replaces both fields under the record's lock.
struct HelperStatus {
  bool busy = false;     // a helper action or the automatic set-up is running
  std::string message;   // the outcome of the last finished action; empty: nothing to show
};

}  // namespace tavro::helper
