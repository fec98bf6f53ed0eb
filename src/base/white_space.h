#pragma once
#include <string_view>

namespace tavro {

// The text without the Unicode White_Space characters at both ends (space, tab, line breaks,
// no-break and ideographic spaces, ...). Bytes that are not UTF-8 end the trimming.
std::string_view trim_white_space(std::string_view text);

}  // namespace tavro
