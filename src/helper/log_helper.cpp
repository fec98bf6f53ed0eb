#include "helper/log_helper.h"

#include <string>

#include "base/log.h"

namespace tavro::helper {

void log_helper(std::string_view text) { log_line("helper: " + std::string(text)); }

}  // namespace tavro::helper
