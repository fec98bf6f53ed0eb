#include "ui/shell/fonts.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "base/crash.h"
#include "ui/shell/character_demand.h"
#include "ui/shell/drawable_text.h"
#include "ui/shell/embedded.h"
#include "ui/shell/installed_fonts.h"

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
    0x0020, 0x00FF,                                                  // Basic Latin, Latin-1
    0x2010, 0x2027,                                                  // dashes, bullet, ellipsis
    0x2190, 0x2193,                                                  // arrows
    0x2212, 0x2212,                                                  // minus
    0x25B2, 0x25B2, 0x25BC, 0x25BC, 0x25CB, 0x25CB, 0x25CF, 0x25CF,  // triangles, circles
    0x27F3, 0x27F3,                                                  // clockwise circle arrow
    0xFFFD, 0xFFFD,                                                  // replacement character
    0,
};

std::array<ImFont*, kFontTable.size()> loaded_fonts{};

constexpr std::array<FontFace, 4> kFaces = {FontFace::Proportional, FontFace::Strong, FontFace::Monospace,
                                            FontFace::StrongMonospace};

std::span<const std::uint8_t> face_data(FontFace face) {
  switch (face) {
    case FontFace::Proportional: return TAVRO_EMBEDDED(font_sans);
    case FontFace::Strong: return TAVRO_EMBEDDED(font_sans_bold);
    case FontFace::Monospace: return TAVRO_EMBEDDED(font_mono);
    case FontFace::StrongMonospace: return TAVRO_EMBEDDED(font_mono_bold);
  }
  return TAVRO_EMBEDDED(font_sans);
}

stbtt_fontinfo read_built_in(std::span<const std::uint8_t> data) {
  stbtt_fontinfo info{};
  if (stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
    fail_invariant("a built-in font cannot be read");
  }
  return info;
}

bool has_glyph(const stbtt_fontinfo& font, char32_t code_point) {
  return stbtt_FindGlyphIndex(&font, static_cast<int>(code_point)) != 0;
}

// Ranges as the toolkit takes them: pairs of first and last, ending with 0.
std::vector<ImWchar> ranges_of(std::vector<char32_t> code_points) {
  std::sort(code_points.begin(), code_points.end());
  std::vector<ImWchar> ranges;
  for (char32_t code_point : code_points) {
    auto character = static_cast<ImWchar>(code_point);
    if (!ranges.empty() && ranges.back() + 1 == character) {
      ranges.back() = character;
    } else {
      ranges.push_back(character);
      ranges.push_back(character);
    }
  }
  ranges.push_back(0);
  return ranges;
}

// An installed font behind the built-in ones, with the characters it was taken for.
struct FallbackFont {
  const InstalledFont* font;
  std::vector<char32_t> characters;
};

// What the atlas is built from, beyond the table and the first characters.
struct AtlasContents {
  std::vector<char32_t> added;
  std::vector<FallbackFont> fallbacks;
};

struct FontState {
  std::array<stbtt_fontinfo, kFaces.size()> faces{};
  stbtt_fontinfo symbols{};
  std::unique_ptr<InstalledFonts> installed;
  AtlasContents contents;
  // The ranges of the last build, which the toolkit reads until the next one.
  std::vector<ImWchar> text_ranges;
  std::vector<std::vector<ImWchar>> fallback_ranges;
};

FontState& state() {
  static FontState fonts;
  return fonts;
}

ImFont* add_font(ImFontAtlas& atlas, std::span<const std::uint8_t> data, int index, float size, bool merge,
                 const ImWchar* ranges) {
  ImFontConfig config;
  // The atlas copies every font's data that it does not own, once for each of the sixteen
  // fonts; handed over as its own and taken back, it reads the one copy the program keeps
  // (the executable's, or the installed file read once).
  config.FontDataOwnedByAtlas = true;
  config.FontNo = index;
  config.OversampleH = 2;
  config.OversampleV = 1;
  config.MergeMode = merge;
  ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()), size,
                                            &config, ranges);
  atlas.ConfigData.back().FontDataOwnedByAtlas = false;
  return font;
}

// A pictograph drawn into its own rectangle of the atlas after the atlas is built.
struct PictographGlyph {
  int rect_id;
  ImFont* font;
  Pictograph pictograph;
  float scale;
  int box_top;  // relative to the base line, negative upwards
};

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
    auto* placed =
        const_cast<ImFontGlyph*>(glyph.font->FindGlyphNoFallback(static_cast<ImWchar>(glyph.pictograph.stand_in)));
    if (placed == nullptr) fail_invariant("a pictograph was not placed in the font");
    float top = std::round(glyph.font->Ascent) + static_cast<float>(glyph.box_top);
    placed->Y0 = top;
    placed->Y1 = top + static_cast<float>(rect->Height);
  }
}

std::vector<char32_t> own_characters() {
  std::vector<char32_t> characters;
  for (const ImWchar* range = kTextRanges; range[0] != 0; range += 2) {
    for (char32_t c = range[0]; c <= range[1]; ++c) characters.push_back(c);
  }
  return characters;
}

// Every font of the table from the built-in faces, Symbola and the fallbacks, in that order:
// a character comes from the first of them that has it.
void build_atlas() {
  FontState& fonts = state();
  std::vector<char32_t> text_characters = own_characters();
  text_characters.insert(text_characters.end(), fonts.contents.added.begin(), fonts.contents.added.end());
  fonts.text_ranges = ranges_of(std::move(text_characters));
  fonts.fallback_ranges.clear();
  for (const FallbackFont& fallback : fonts.contents.fallbacks)
    fonts.fallback_ranges.push_back(ranges_of(fallback.characters));

  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  atlas.Clear();
  // The texture as high as its glyphs need, not the next power of two.
  atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
  std::vector<PictographGlyph> glyphs;
  for (std::size_t i = 0; i < kFontTable.size(); ++i) {
    const FontSpec& entry = kFontTable[i];
    loaded_fonts[i] = add_font(atlas, face_data(entry.face), 0, entry.size, false, fonts.text_ranges.data());
    add_font(atlas, TAVRO_EMBEDDED(font_symbols), 0, entry.size, true, fonts.text_ranges.data());
    for (std::size_t f = 0; f < fonts.contents.fallbacks.size(); ++f) {
      const InstalledFont& installed = *fonts.contents.fallbacks[f].font;
      add_font(atlas, installed.bytes, installed.index, entry.size, true, fonts.fallback_ranges[f].data());
    }
    auto reserved = reserve_pictographs(atlas, fonts.symbols, loaded_fonts[i], entry.size);
    glyphs.insert(glyphs.end(), reserved.begin(), reserved.end());
  }
  if (!atlas.Build()) fail_invariant("the font atlas cannot be built");
  draw_pictographs(atlas, fonts.symbols, glyphs);
}

// Where a character can come from: a built-in face has it, or an installed font that a face
// without it falls back to. False when no font has it.
bool take_character(FontState& fonts, char32_t code_point) {
  AtlasContents& contents = fonts.contents;
  bool in_some_face = false, in_every_face = true;
  bool in_symbols = has_glyph(fonts.symbols, code_point);
  for (const stbtt_fontinfo& face : fonts.faces) {
    bool has = in_symbols || has_glyph(face, code_point);
    in_some_face |= has;
    in_every_face &= has;
  }
  const InstalledFont* installed = nullptr;
  if (!in_every_face) {
    if (!fonts.installed) fonts.installed = std::make_unique<InstalledFonts>();
    installed = fonts.installed->font_with(code_point);
  }
  if (installed != nullptr) {
    auto fallback = std::find_if(contents.fallbacks.begin(), contents.fallbacks.end(),
                                 [&](const FallbackFont& known) { return known.font == installed; });
    if (fallback == contents.fallbacks.end())
      fallback = contents.fallbacks.insert(contents.fallbacks.end(), {installed, {}});
    fallback->characters.push_back(code_point);
  }
  if (!in_some_face && installed == nullptr) return false;
  contents.added.push_back(code_point);
  return true;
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
  FontState& fonts = state();
  for (std::size_t i = 0; i < kFaces.size(); ++i) fonts.faces[i] = read_built_in(face_data(kFaces[i]));
  fonts.symbols = read_built_in(TAVRO_EMBEDDED(font_symbols));
  fonts.contents = {};
  // Read anew when next needed: what is installed may have changed.
  fonts.installed.reset();
  CharacterDemand& demand = character_demand();
  demand.forget_answers();
  for (char32_t c : own_characters()) demand.answer(c);
  for (const Pictograph& pictograph : pictographs()) demand.answer(pictograph.stand_in);
  build_atlas();
}

bool add_new_characters(std::uint32_t max_texture_side) {
  CharacterDemand& demand = character_demand();
  if (!demand.has_new()) return false;
  FontState& fonts = state();
  AtlasContents before = fonts.contents;
  bool taken = false;
  for (char32_t code_point : demand.take_new()) {
    demand.answer(code_point);
    if (fonts.contents.added.size() >= kMaxAddedCharacters) continue;
    taken |= take_character(fonts, code_point);
  }
  if (!taken) return false;
  build_atlas();
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  auto side = static_cast<int>(std::min(max_texture_side, kMaxAtlasSide));
  if (atlas.TexWidth > side || atlas.TexHeight > side) {
    // Too many at once for the texture: this batch stays U+FFFD.
    fonts.contents = std::move(before);
    build_atlas();
  }
  return true;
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
