#pragma once
#include <optional>
#include <string>

namespace tavro::helper {

// Logs "helper: " followed by the text.
void log_helper(const std::string& text);

// The helper modes and actions; each returns an error text on failure.
void run_service_dispatcher();
void desktop_agent_main();
std::optional<std::string> install_helper();
std::optional<std::string> uninstall_helper();

}  // namespace tavro::helper
