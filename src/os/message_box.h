#pragma once
#include <string>

namespace tavro::os {

// A modal error box without an owner window; returns when it is closed. A box that
// cannot be shown (no display) is skipped, with the reason on stderr.
void show_error_box(const std::string& caption, const std::string& text);

}  // namespace tavro::os
