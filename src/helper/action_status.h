#pragma once
// The busy flag and last message of a helper action, shared between the window and the
// helper threads; every writer replaces both fields under the lock.
#include <string>

#include "base/shared.h"

namespace tavro::helper {

struct HelperStatus {
  bool busy = false;
  std::string message;  // empty when there is nothing to show
};

using SharedHelperStatus = Shared<HelperStatus>;

inline SharedHelperStatus make_helper_status() { return make_shared_record<HelperStatus>(); }

}  // namespace tavro::helper
