#pragma once
// The fonts the UI draws with: DejaVu Sans, Sans Bold, Sans Mono and Sans Mono Bold built
// into the executable, with the pictographs from Symbola merged in.
#include <imgui.h>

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

// Loads every font of the table into the current ImGui context's atlas and builds it.
// A font that cannot be loaded is an internal invariant failure.
void load_fonts();

// The loaded font of that face nearest to the size.
ImFont* font(FontFace face, float size);
ImFont* font(TextStyle style);

}  // namespace tavro::ui
