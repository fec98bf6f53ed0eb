#pragma once
#include <string_view>

namespace tavro::helper {

// Logs "helper: " followed by the text; every log line of the helper goes through here.
void log_helper(std::string_view text);

}  // namespace tavro::helper
