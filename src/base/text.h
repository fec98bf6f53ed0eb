#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The text with one U+FFFD for each maximal ill-formed part, as the Unicode standard recommends.
std::string replace_invalid_utf8(std::string_view text);

// The character that starts at text[at] (at < text.size()) and its length in bytes; a maximal
// ill-formed part reads as one U+FFFD of that part's length.
struct Utf8Character {
  char32_t code_point;
  std::size_t bytes;
};
Utf8Character utf8_character_at(std::string_view text, std::size_t at);

// The pieces between every separator, empty pieces included; no trimming.
std::vector<std::string> split_at(std::string_view text, char separator);

// The first count characters (whole UTF-8 sequences), with "…" when some are left off: how a
// text that may be a secret is quoted.
std::string first_characters(std::string_view text, std::size_t count);

}  // namespace tavro
