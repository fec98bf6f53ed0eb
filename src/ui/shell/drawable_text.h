#pragma once
// Dear ImGui here is built with 16-bit characters, so a pictograph above U+FFFF cannot be
// looked up by its own code point. The fonts carry each one at a stand-in code point of the
// Private Use Area instead, and texts that hold them go through drawable_text when drawn.
#include <span>
#include <string>
#include <string_view>

namespace tavro::ui {

struct Pictograph {
  char32_t code_point;
  char16_t stand_in;
};

// The lock U+1F512 and the speech balloon U+1F4AC.
std::span<const Pictograph> pictographs();

// The text with every pictograph replaced by its stand-in; everything else unchanged.
std::string drawable_text(std::string_view utf8);

// A text from outside (a partner, the relay, a path) as it is drawn: ill-formed UTF-8 and
// every control character but line feed and tab as U+FFFD, then drawable_text. Its characters
// are noted in the character demand, so that the fonts take those they lack.
std::string drawable_outside_text(std::string_view text);

}  // namespace tavro::ui
