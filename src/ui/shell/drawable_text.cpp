#include "ui/shell/drawable_text.h"

#include <array>
#include <cstdint>

#include "base/text.h"
#include "ui/shell/character_demand.h"

namespace tavro::ui {
namespace {

constexpr std::array<Pictograph, 2> kPictographs = {{{U'\U0001F512', u'\uE000'}, {U'\U0001F4AC', u'\uE001'}}};

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code_point & 0x3F));
}

bool continuation(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }

char32_t payload(char byte) { return static_cast<char32_t>(static_cast<std::uint8_t>(byte) & 0x3F); }

// U+0000 to U+001F but tab and line feed, U+007F, and U+0080 to U+009F (C2 80 to C2 9F).
bool control_character_at(std::string_view text, std::size_t i, std::size_t& length) {
  auto byte = static_cast<std::uint8_t>(text[i]);
  length = 1;
  if (byte < 0x20) return byte != '\n' && byte != '\t';
  if (byte == 0x7F) return true;
  if (byte == 0xC2 && i + 1 < text.size()) {
    auto next = static_cast<std::uint8_t>(text[i + 1]);
    length = 2;
    return next >= 0x80 && next <= 0x9F;
  }
  return false;
}

}  // namespace

std::span<const Pictograph> pictographs() { return kPictographs; }

std::string drawable_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto lead = static_cast<std::uint8_t>(utf8[i]);
    if ((lead & 0xF8) == 0xF0 && i + 3 < utf8.size() && continuation(utf8[i + 1]) && continuation(utf8[i + 2]) &&
        continuation(utf8[i + 3])) {
      char32_t code_point = static_cast<char32_t>(lead & 0x07) << 18 | payload(utf8[i + 1]) << 12 |
                            payload(utf8[i + 2]) << 6 | payload(utf8[i + 3]);
      bool replaced = false;
      for (const Pictograph& pictograph : kPictographs) {
        if (pictograph.code_point != code_point) continue;
        append_utf8(out, pictograph.stand_in);
        replaced = true;
      }
      if (replaced) {
        i += 3;
        continue;
      }
    }
    out += utf8[i];
  }
  return out;
}

std::string drawable_outside_text(std::string_view text) {
  std::string valid = replace_invalid_utf8(text);
  std::string shown;
  shown.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    std::size_t length = 1;
    if (control_character_at(valid, i, length)) {
      shown += "\uFFFD";
      i += length;
    } else {
      shown += valid[i++];
    }
  }
  character_demand().note(shown);
  return drawable_text(shown);
}

}  // namespace tavro::ui
