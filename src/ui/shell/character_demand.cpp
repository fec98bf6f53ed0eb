#include "ui/shell/character_demand.h"

#include <cstdint>
#include <utility>

#include "base/text.h"

namespace tavro::ui {

void CharacterDemand::note(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    // Basic Latin, the bulk of most texts, is always answered.
    if (static_cast<std::uint8_t>(utf8[i]) < 0x80) {
      ++i;
      continue;
    }
    Utf8Character read = utf8_character_at(utf8, i);
    note(read.code_point);
    i += read.bytes;
  }
}

void CharacterDemand::note(char32_t code_point) {
  if (code_point > kLastCodePoint || answered_[code_point] || taken_[code_point]) return;
  taken_[code_point] = true;
  new_.push_back(code_point);
}

std::vector<char32_t> CharacterDemand::take_new() { return std::exchange(new_, {}); }

void CharacterDemand::answer(char32_t code_point) {
  if (code_point > kLastCodePoint) return;
  answered_[code_point] = true;
  taken_[code_point] = false;
}

void CharacterDemand::forget_answers() {
  answered_.reset();
  taken_.reset();
  new_.clear();
  for (char32_t c = 0; c <= 0xFF; ++c) answered_[c] = true;
}

CharacterDemand& character_demand() {
  static CharacterDemand demand;
  return demand;
}

}  // namespace tavro::ui
