#include "helper/helper.h"

#include "base/log.h"

namespace tavro::helper {
namespace {
constexpr const char* kNotBuilt = "the helper service is not part of this build";
}

void log_helper(const std::string& text) { log_line("helper: " + text); }

void run_service_dispatcher() { log_helper(kNotBuilt); }

void desktop_agent_main() { log_helper(kNotBuilt); }

std::optional<std::string> install_helper() { return kNotBuilt; }

std::optional<std::string> uninstall_helper() { return kNotBuilt; }

}  // namespace tavro::helper
