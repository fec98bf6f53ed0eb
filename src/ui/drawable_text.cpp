#include "ui/drawable_text.h"

#include <array>
#include <cstdint>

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

}  // namespace tavro::ui
