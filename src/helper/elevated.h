#pragma once
#include <optional>
#include <string>
#include <vector>

namespace tavro::helper {

inline constexpr const char* kElevationDeclined = "Windows didn't give admin rights (the prompt was declined).";

// Starts this executable again with administrator rights and the same arguments (those
// after the program path). Waits for the elevated run, because only its end tells a
// declined prompt apart. Returns an error text when the rights were not given.
std::optional<std::string> relaunch_as_admin(const std::vector<std::string>& arguments);

}  // namespace tavro::helper
