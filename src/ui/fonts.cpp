#include "ui/fonts.h"

#include <stb_truetype.h>

#include <array>
#include <cmath>
#include <vector>

#include "base/crash.h"
#include "ui/drawable_text.h"
#include "ui/embedded.h"

namespace tavro::ui {
namespace {

constexpr std::array<FontSpec, 16> kFontTable = {{
    {FontFace::Proportional, 14.0f},  // body
    {FontFace::Proportional, 11.5f},  // small
    {FontFace::Proportional, 12.5f},
    {FontFace::Proportional, 16.0f},  // the remote view's waiting text
    {FontFace::Proportional, 18.0f},  // heading
    {FontFace::Proportional, 22.0f},
    {FontFace::Strong, 14.0f},
    {FontFace::Strong, 15.0f},
    {FontFace::Strong, 16.0f},
    {FontFace::Strong, 17.0f},
    {FontFace::Strong, 20.0f},
    {FontFace::Strong, 22.0f},
    {FontFace::Strong, 24.0f},
    {FontFace::Strong, 28.0f},
    {FontFace::Monospace, 13.0f},
    {FontFace::StrongMonospace, 24.0f},
}};

// Latin-1 and the typographic characters and arrows the screens write.
constexpr ImWchar kTextRanges[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1
    0x2010, 0x2027,  // dashes, bullet, ellipsis
    0x2190, 0x2193,  // arrows
    0x2212, 0x2212,  // minus
    0x25B2, 0x25B2, 0x25BC, 0x25BC, 0x25CB, 0x25CB, 0x25CF, 0x25CF,  // triangles, circles
    0x27F3, 0x27F3,  // clockwise circle arrow
    0xFFFD, 0xFFFD,  // replacement character
    0,
};

std::array<ImFont*, kFontTable.size()> loaded_fonts{};

std::span<const std::uint8_t> face_data(FontFace face) {
  switch (face) {
    case FontFace::Proportional: return TAVRO_EMBEDDED(font_sans);
    case FontFace::Strong: return TAVRO_EMBEDDED(font_sans_bold);
    case FontFace::Monospace: return TAVRO_EMBEDDED(font_mono);
    case FontFace::StrongMonospace: return TAVRO_EMBEDDED(font_mono_bold);
  }
  return TAVRO_EMBEDDED(font_sans);
}

ImFont* add_font(ImFontAtlas& atlas, std::span<const std::uint8_t> data, float size, bool merge) {
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // the bytes live in the executable
  config.OversampleH = 2;
  config.OversampleV = 1;
  config.MergeMode = merge;
  return atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()), size,
                                    &config, kTextRanges);
}

// A pictograph drawn into its own rectangle of the atlas after the atlas is built.
struct PictographGlyph {
  int rect_id;
  ImFont* font;
  Pictograph pictograph;
  float scale;
  int box_top;  // relative to the base line, negative upwards
};

stbtt_fontinfo symbols_font() {
  std::span<const std::uint8_t> data = TAVRO_EMBEDDED(font_symbols);
  stbtt_fontinfo info{};
  if (stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
    fail_invariant("the built-in symbol font cannot be read");
  }
  return info;
}

std::vector<PictographGlyph> reserve_pictographs(ImFontAtlas& atlas, const stbtt_fontinfo& symbols, ImFont* font,
                                                 float size) {
  std::vector<PictographGlyph> glyphs;
  float scale = stbtt_ScaleForPixelHeight(&symbols, size);
  for (const Pictograph& pictograph : pictographs()) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, bearing = 0;
    stbtt_GetCodepointBitmapBox(&symbols, static_cast<int>(pictograph.code_point), scale, scale, &x0, &y0, &x1, &y1);
    stbtt_GetCodepointHMetrics(&symbols, static_cast<int>(pictograph.code_point), &advance, &bearing);
    if (x1 <= x0 || y1 <= y0) fail_invariant("the built-in symbol font lacks a pictograph");
    int rect = atlas.AddCustomRectFontGlyph(font, static_cast<ImWchar>(pictograph.stand_in), x1 - x0, y1 - y0,
                                            std::round(static_cast<float>(advance) * scale),
                                            ImVec2(static_cast<float>(x0), 0));
    glyphs.push_back({rect, font, pictograph, scale, y0});
  }
  return glyphs;
}

void draw_pictographs(ImFontAtlas& atlas, const stbtt_fontinfo& symbols, const std::vector<PictographGlyph>& glyphs) {
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
  for (const PictographGlyph& glyph : glyphs) {
    const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(glyph.rect_id);
    stbtt_MakeCodepointBitmap(&symbols, pixels + rect->Y * width + rect->X, rect->Width, rect->Height, width,
                              glyph.scale, glyph.scale, static_cast<int>(glyph.pictograph.code_point));
    // Place the box on the font's base line, as the text glyphs are.
    auto* placed = const_cast<ImFontGlyph*>(glyph.font->FindGlyphNoFallback(static_cast<ImWchar>(glyph.pictograph.stand_in)));
    if (placed == nullptr) fail_invariant("a pictograph was not placed in the font");
    float top = std::round(glyph.font->Ascent) + static_cast<float>(glyph.box_top);
    placed->Y0 = top;
    placed->Y1 = top + static_cast<float>(rect->Height);
  }
}

}  // namespace

std::span<const FontSpec> font_table() { return kFontTable; }

FontSpec text_style_font(TextStyle style) {
  switch (style) {
    case TextStyle::Small: return {FontFace::Proportional, 11.5f};
    case TextStyle::Body: return {FontFace::Proportional, 14.0f};
    case TextStyle::Heading: return {FontFace::Proportional, 18.0f};
    case TextStyle::Monospace: return {FontFace::Monospace, 13.0f};
  }
  return kFontTable[0];
}

void load_fonts() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  stbtt_fontinfo symbols = symbols_font();
  std::vector<PictographGlyph> glyphs;
  for (std::size_t i = 0; i < kFontTable.size(); ++i) {
    const FontSpec& entry = kFontTable[i];
    ImFont* loaded = add_font(atlas, face_data(entry.face), entry.size, false);
    if (loaded == nullptr || add_font(atlas, TAVRO_EMBEDDED(font_symbols), entry.size, true) == nullptr) {
      fail_invariant("a built-in font cannot be loaded");
    }
    loaded_fonts[i] = loaded;
    auto reserved = reserve_pictographs(atlas, symbols, loaded, entry.size);
    glyphs.insert(glyphs.end(), reserved.begin(), reserved.end());
  }
  if (!atlas.Build()) fail_invariant("the font atlas cannot be built");
  draw_pictographs(atlas, symbols, glyphs);
}

ImFont* font(FontFace face, float size) {
  ImFont* best = nullptr;
  float best_distance = 0;
  for (std::size_t i = 0; i < kFontTable.size(); ++i) {
    if (kFontTable[i].face != face || loaded_fonts[i] == nullptr) continue;
    float distance = std::fabs(kFontTable[i].size - size);
    if (best == nullptr || distance < best_distance) {
      best = loaded_fonts[i];
      best_distance = distance;
    }
  }
  if (best == nullptr) fail_invariant("fonts are used before they are loaded");
  return best;
}

ImFont* font(TextStyle style) {
  FontSpec entry = text_style_font(style);
  return font(entry.face, entry.size);
}

}  // namespace tavro::ui
