// The font atlas on Dear ImGui without a display: which characters it holds after texts bring
// them, what stays U+FFFD, and that the fonts stay whole when it is built anew.
#include "ui/shell/fonts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/shell/character_demand.h"
#include "ui/shell/drawable_text.h"
#include "ui/shell/installed_fonts.h"

namespace tavro::ui {
namespace {

// The chat of the end-to-end test: Polish, Greek, Russian, Chinese and the euro sign.
constexpr const char* kWorldText = "Zażółć gęślą jaźń · Γειά σου κόσμε · Привет, мир · 你好，世界 · €";
constexpr char32_t kWorldCharacters[] = {U'ż', U'ł', U'ć', U'ę',  U'ś',  U'ą',  U'ź',  U'ń',  U'Γ',
                                         U'ε', U'ά', U'σ', U'κ',  U'ό',  U'П',  U'р',  U'и',  U'в',
                                         U'е', U'т', U'м', U'你', U'好', U'，', U'世', U'界', U'€'};
constexpr char32_t kIdeographs[] = {U'你', U'好', U'世', U'界'};
// Not assigned to any character: no font has it.
constexpr char32_t kUnassigned = U'\u0378';

std::string code(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// What the font draws for the character is its own glyph, not the replacement character.
bool drawn(ImFont* font, char32_t code_point) {
  return font->FindGlyphNoFallback(static_cast<ImWchar>(code_point)) != nullptr;
}

bool drawn_by_every_font(char32_t code_point) {
  for (const FontSpec& entry : font_table()) {
    if (!drawn(font(entry.face, entry.size), code_point)) return false;
  }
  return true;
}

// The width the body font gives the text, as the toolkit lays it out.
float width_of(const std::string& text) {
  ImFont* body = font(TextStyle::Body);
  return body->CalcTextSizeA(body->FontSize, 10000, 0, text.c_str()).x;
}

class Fonts : public ::testing::Test {
 protected:
  Fonts() {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    load_fonts();
  }
  ~Fonts() override { ImGui::DestroyContext(); }

  // One frame that draws the text as the screens draw texts from outside.
  static void frame_with(const std::string& text) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(720, 460);
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ImGui::Begin("chat");
    std::string shown = drawable_outside_text(text);
    ImGui::TextUnformatted(shown.c_str());
    ImGui::End();
    ImGui::Render();
  }
};

TEST_F(Fonts, ATextBringsItsCharactersIntoEveryFontBetweenFrames) {
  for (char32_t c : kWorldCharacters) EXPECT_FALSE(drawn(font(TextStyle::Body), c)) << code(c);
  frame_with(kWorldText);
  EXPECT_TRUE(add_new_characters(8192));
  for (char32_t c : kWorldCharacters) EXPECT_TRUE(drawn_by_every_font(c)) << code(c);
  // The same text again asks for nothing.
  frame_with(kWorldText);
  EXPECT_FALSE(character_demand().has_new());
  EXPECT_FALSE(add_new_characters(8192));
}

TEST_F(Fonts, WhatNoFontHasAndWhatTheToolkitCannotHoldStayReplacementCharacters) {
  const std::string replacement = "\uFFFD";
  frame_with("\u0378 \U0001F600 \U00020000");
  EXPECT_FALSE(add_new_characters(8192));
  EXPECT_FALSE(drawn(font(TextStyle::Body), kUnassigned));
  for (const std::string& text : {std::string("\u0378"), std::string("\U0001F600"), std::string("\U00020000")}) {
    EXPECT_EQ(width_of(text), width_of(replacement)) << text;
  }
  // Looked up once: drawn again, it asks for nothing.
  frame_with("\u0378");
  EXPECT_FALSE(character_demand().has_new());
}

TEST_F(Fonts, TheAtlasBuiltAnewKeepsEveryFontWhole) {
  frame_with("Zażółć");
  ASSERT_TRUE(add_new_characters(8192));
  frame_with("你好");
  ASSERT_TRUE(add_new_characters(8192));
  for (const FontSpec& entry : font_table()) {
    ImFont* loaded = font(entry.face, entry.size);
    EXPECT_EQ(loaded->FontSize, entry.size);
    // What an earlier text brought, the program's own characters and the pictographs' stand-ins.
    for (char32_t c : {U'ż', U'你', U'a', U'·', U'…', U'●', U'⟳'}) EXPECT_TRUE(drawn(loaded, c)) << code(c);
    for (const Pictograph& pictograph : pictographs()) {
      const ImFontGlyph* glyph = loaded->FindGlyphNoFallback(static_cast<ImWchar>(pictograph.stand_in));
      ASSERT_NE(glyph, nullptr);
      EXPECT_GT(glyph->X1 - glyph->X0, 0);
      EXPECT_GT(glyph->Y1 - glyph->Y0, 0);
    }
  }
  // The pictographs' pixels were drawn into the new atlas.
  const ImFontGlyph* lock = font(TextStyle::Body)->FindGlyphNoFallback(static_cast<ImWchar>(pictographs()[0].stand_in));
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  int inked = 0;
  for (int y = static_cast<int>(lock->V0 * height); y < static_cast<int>(lock->V1 * height); ++y) {
    for (int x = static_cast<int>(lock->U0 * width); x < static_cast<int>(lock->U1 * width); ++x)
      inked += pixels[y * width + x] > 128;
  }
  EXPECT_GT(inked, 0);
  frame_with("Zażółć 你好 \U0001F512");
  EXPECT_FALSE(character_demand().has_new());
}

TEST_F(Fonts, WithoutAnInstalledFontIdeographsStayReplacementCharactersAndTheRestIsDrawn) {
  testing::TempDir scratch;
  std::string config = (scratch.path() / "fonts.conf").string();
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  testing::ScopedEnv env;
  env.set("FONTCONFIG_FILE", config);
  load_fonts();
  frame_with(kWorldText);
  EXPECT_TRUE(add_new_characters(8192));
  for (char32_t c : kIdeographs) EXPECT_FALSE(drawn(font(TextStyle::Body), c)) << code(c);
  for (char32_t c : {U'ż', U'Γ', U'П', U'€'}) EXPECT_TRUE(drawn_by_every_font(c)) << code(c);
}

TEST_F(Fonts, ABatchTooLargeForTheTextureStaysReplacementCharacters) {
  // Four hundred ideographs in sixteen fonts need more than 1024 by 1024.
  std::u32string many;
  for (char32_t c = U'\u4E00'; c < U'\u4E00' + 400; ++c) many += c;
  for (char32_t c : many) character_demand().note(c);
  frame_with("ż");
  EXPECT_TRUE(add_new_characters(1024));
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  EXPECT_LE(atlas.TexWidth, 1024);
  EXPECT_LE(atlas.TexHeight, 1024);
  EXPECT_FALSE(drawn(font(TextStyle::Body), U'\u4E00'));
  EXPECT_FALSE(drawn(font(TextStyle::Body), U'ż'));
  // The fonts are whole, and the next small text is taken.
  EXPECT_TRUE(drawn(font(TextStyle::Body), U'a'));
  frame_with("ł");
  EXPECT_TRUE(add_new_characters(1024));
  EXPECT_TRUE(drawn_by_every_font(U'ł'));
}

TEST_F(Fonts, PastTheMostCharactersTheRestStayReplacementCharacters) {
  std::vector<char32_t> noted;
  for (char32_t c = U'\u4E00'; noted.size() < kMaxAddedCharacters + 20; ++c) noted.push_back(c);
  for (char32_t c : noted) character_demand().note(c);
  EXPECT_TRUE(add_new_characters(8192));
  EXPECT_TRUE(drawn(font(TextStyle::Body), noted[kMaxAddedCharacters - 1]));
  EXPECT_FALSE(drawn(font(TextStyle::Body), noted[kMaxAddedCharacters]));
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  EXPECT_LE(atlas.TexWidth, static_cast<int>(kMaxAtlasSide));
  EXPECT_LE(atlas.TexHeight, static_cast<int>(kMaxAtlasSide));
  frame_with("ł");
  EXPECT_FALSE(add_new_characters(8192));
}

TEST(InstalledFontFiles, OnlyThePackagesOwnAreRead) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", true},
      {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", true},
      {"/usr/share/fonts/", false},
      {"/usr/share/fontsx/a.ttf", false},
      {"/usr/share/fonts/../../../home/user/a.ttf", false},
      {"/usr/local/share/fonts/a.ttf", false},
      {"/home/user/.local/share/fonts/a.ttf", false},
      {"usr/share/fonts/a.ttf", false},
  };
  for (const auto& [path, packaged] : cases) EXPECT_EQ(packaged_font_path(path), packaged) << path;
}

TEST(InstalledFontFiles, TheFirstPackagedFontWithTheCharacterIsRead) {
  InstalledFonts installed;
  const InstalledFont* chinese = installed.font_with(U'你');
  ASSERT_NE(chinese, nullptr) << "no Chinese font: scripts/setup.sh installs fonts-wqy-microhei";
  EXPECT_TRUE(chinese->path.starts_with("/usr/share/fonts/")) << chinese->path;
  EXPECT_FALSE(chinese->bytes.empty());
  EXPECT_EQ(installed.font_with(U'界'), chinese);
  EXPECT_EQ(installed.font_with(kUnassigned), nullptr);
}

TEST(InstalledFontFiles, AFontOutsideThePackagesFolderIsNotRead) {
  InstalledFonts packaged;
  const InstalledFont* chinese = packaged.font_with(U'你');
  ASSERT_NE(chinese, nullptr);
  // The same font as a user's own, the only one fontconfig knows.
  testing::TempDir scratch;
  std::filesystem::create_directories(scratch / "fonts");
  std::filesystem::copy_file(chinese->path, scratch / "fonts" / "own.ttc");
  std::ofstream(scratch / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (scratch / "fonts").string()
                                        << "</dir><cachedir>" << (scratch / "cache").string()
                                        << "</cachedir></fontconfig>\n";
  testing::ScopedEnv env;
  env.set("FONTCONFIG_FILE", (scratch / "fonts.conf").string());
  InstalledFonts own;
  EXPECT_EQ(own.font_with(U'你'), nullptr);
}

}  // namespace
}  // namespace tavro::ui
