#include "ui/shell/installed_fonts.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

#include "os/files.h"

namespace tavro::ui {
namespace {

constexpr std::string_view kPackagedFontFolder = "/usr/share/fonts/";

// The outline formats the font reader takes; bitmap and Type 1 fonts are left out.
bool readable_format(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  std::string_view name(reinterpret_cast<const char*>(format));
  return name == "TrueType" || name == "CFF";
}

}  // namespace

bool packaged_font_path(const std::filesystem::path& real_path) {
  std::string text = real_path.lexically_normal().string();
  return real_path.is_absolute() && text.starts_with(kPackagedFontFolder) && text.size() > kPackagedFontFolder.size();
}

struct InstalledFonts::Candidate {
  ~Candidate() { FcCharSetDestroy(characters); }
  FcCharSet* characters;
  enum class State { Unread, Usable, Unusable } state = State::Unread;
  InstalledFont font;
};

InstalledFonts::InstalledFonts() = default;
InstalledFonts::~InstalledFonts() = default;

void InstalledFonts::list_fonts() {
  listed_ = true;
  // A configuration of its own, read now: the process's default one would stay for its life.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return;
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(config, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(config, wanted, FcFalse, nullptr, &result);
  for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcChar8* file = nullptr;
    FcCharSet* characters = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) != FcResultMatch || !readable_format(font)) {
      continue;
    }
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(reinterpret_cast<const char*>(file), error);
    if (error || !packaged_font_path(real)) continue;
    auto candidate = std::make_unique<Candidate>();
    candidate->characters = FcCharSetCopy(characters);
    candidate->font.path = real.string();
    candidate->font.index = index;
    candidates_.push_back(std::move(candidate));
  }
  if (sorted != nullptr) FcFontSetDestroy(sorted);
  FcPatternDestroy(wanted);
  FcConfigDestroy(config);
}

const InstalledFont* InstalledFonts::font_with(char32_t code_point) {
  if (!listed_) list_fonts();
  for (const std::unique_ptr<Candidate>& candidate : candidates_) {
    if (candidate->state == Candidate::State::Unusable || !FcCharSetHasChar(candidate->characters, code_point))
      continue;
    InstalledFont& font = candidate->font;
    if (candidate->state == Candidate::State::Unread) {
      candidate->state = Candidate::State::Unusable;
      auto bytes = os::read_whole_file(font.path);
      if (!bytes || bytes->empty()) continue;
      font.bytes = std::move(*bytes);
      int offset = stbtt_GetFontOffsetForIndex(font.bytes.data(), font.index);
      if (offset < 0 || stbtt_InitFont(&font.info, font.bytes.data(), offset) == 0) {
        font.bytes = {};
        continue;
      }
      candidate->state = Candidate::State::Usable;
    }
    // The reader's own view of the file decides, not only fontconfig's index of it.
    if (stbtt_FindGlyphIndex(&font.info, static_cast<int>(code_point)) != 0) return &font;
  }
  return nullptr;
}

}  // namespace tavro::ui
