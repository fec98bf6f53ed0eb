#pragma once
// The four helper modes of the executable, chosen by the first argument.
#include <optional>
#include <string>
#include <string_view>

namespace tavro::helper {

enum class HelperMode { Service, DesktopAgent, Install, Uninstall };

// "--service", "--desktop-agent", "--install-helper" or "--uninstall-helper".
std::optional<HelperMode> helper_mode_from_switch(std::string_view argument);

// Runs the mode in this process and gives its exit code: 1 after a failed install or
// removal (its text logged after "helper: "), else 0.
int run_helper_mode(HelperMode mode);

}  // namespace tavro::helper
