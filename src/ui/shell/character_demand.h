#pragma once
// The characters texts bring that the font atlas was never asked for. The atlas is built with
// the characters of the program's own texts; a text from outside, or one typed or pasted into
// a text box, is noted here as it is drawn, and between frames the fonts take what is new
// (fonts.h). A character is answered once: it is in the atlas, or no font has it, and it is
// never looked up again, so a note costs one bit test a character.
#include <bitset>
#include <string_view>
#include <vector>

namespace tavro::ui {

class CharacterDemand {
 public:
  CharacterDemand() { forget_answers(); }

  // Every character of the UTF-8 text that is unanswered becomes new. Characters above U+FFFF
  // are never new: the toolkit's 16-bit characters cannot hold them.
  void note(std::string_view utf8);
  void note(char32_t code_point);

  bool has_new() const { return !new_.empty(); }
  // The new characters in the order they were first noted, each once; they stay unanswered
  // (and are not new again) until answered.
  std::vector<char32_t> take_new();

  void answer(char32_t code_point);
  bool answered(char32_t code_point) const { return code_point <= kLastCodePoint && answered_[code_point]; }
  // Only Basic Latin and Latin-1 stay answered (every atlas holds them), and nothing is new.
  void forget_answers();

 private:
  static constexpr char32_t kLastCodePoint = 0xFFFF;

  std::bitset<kLastCodePoint + 1> answered_;
  std::bitset<kLastCodePoint + 1> taken_;
  std::vector<char32_t> new_;
};

// The GUI thread's one demand, which the drawn texts and the text boxes feed.
CharacterDemand& character_demand();

}  // namespace tavro::ui
