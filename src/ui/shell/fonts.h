#pragma once
// The fonts the UI draws with: DejaVu Sans, Sans Bold, Sans Mono and Sans Mono Bold built
// into the executable, with the pictographs from Symbola merged in, and the installed fonts
// (installed_fonts.h) behind them for what they lack.
//
// The atlas starts with the characters of the program's own texts. Texts from outside and the
// text boxes bring others (character_demand.h); between frames the atlas takes those that a
// font has and is built anew, with every font at once: Dear ImGui 1.86 has no atlas that grows.
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavro::ui {

enum class FontFace { Proportional, Strong, Monospace, StrongMonospace };

// The toolkit's text styles.
enum class TextStyle { Small, Body, Heading, Monospace };

struct FontSpec {
  FontFace face;
  float size;
};

// Every face and size the screens use; the first is the default (body) font.
std::span<const FontSpec> font_table();
FontSpec text_style_font(TextStyle style);

// Loads every font of the table into the current ImGui context's atlas and builds it with the
// program's own characters; the character demand starts over. A built-in font that cannot be
// loaded is an internal invariant failure.
void load_fonts();

// Between frames: the demand's new characters that a font has join the atlas, which is built
// anew; the others, and those past the atlas's bounds, stay U+FFFD. True when the atlas was
// built anew, so that its texture must be uploaded again. The atlas stays within the side.
bool add_new_characters(std::uint32_t max_texture_side);

// The most characters the atlas takes beyond its first ones, and its largest side: with every
// font holding each, 1500 ideographs fill about 4096 by 4096.
inline constexpr std::size_t kMaxAddedCharacters = 1500;
inline constexpr std::uint32_t kMaxAtlasSide = 4096;

// The loaded font of that face nearest to the size.
ImFont* font(FontFace face, float size);
ImFont* font(TextStyle style);

}  // namespace tavro::ui
