#pragma once
// The fonts of this PC's Debian font packages, for the characters the built-in fonts lack
// (Chinese, say): found through fontconfig in the order it prefers them for sans-serif text,
// each file read once, when a character first needs it.
#include <stb_truetype.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tavro::ui {

struct InstalledFont {
  std::string path;
  int index;  // the face within a font collection
  std::vector<std::uint8_t> bytes;
  stbtt_fontinfo info;
};

// Whether a font file at that real path (links resolved) is one of the packages' own: only
// those are read, as the window may run as root and the font reader trusts its input.
bool packaged_font_path(const std::filesystem::path& real_path);

class InstalledFonts {
 public:
  InstalledFonts();
  ~InstalledFonts();
  InstalledFonts(const InstalledFonts&) = delete;
  InstalledFonts& operator=(const InstalledFonts&) = delete;

  // The first font that has a glyph for the character, read and checked; null when none
  // has (also when fontconfig finds no fonts at all). The first call asks fontconfig.
  const InstalledFont* font_with(char32_t code_point);

 private:
  struct Candidate;
  void list_fonts();

  bool listed_ = false;
  std::vector<std::unique_ptr<Candidate>> candidates_;
};

}  // namespace tavro::ui
