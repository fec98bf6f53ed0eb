// The font atlas's cost on the GUI thread, without a display (uploading the texture is the
// drawing layer's, and counts in bench/window_start.sh). Counters: the atlas texture's sides,
// its bytes as the drawing layers hold it (four a pixel), and the glyphs of all fonts.
//   start atlas: load_fonts(), as the window builds it before its first frame
//   bare atlas, data copied: the same sixteen fonts, Symbola merged, with the same characters,
//                built as Dear ImGui builds fonts handed to it as they come (it copies each
//                font's data once a font): the anchor, and how the start atlas was built before
//   alphabets at start: the start atlas, then Latin Extended, Greek, Cyrillic, general
//                punctuation and currency taken at once, as if the atlas were built with them
//   ideographs/N: N Chinese characters that a text brings, taken into a start atlas whose
//                installed font is already read (the frame's pause when a message brings them)
//   first ideograph: one Chinese character into a fresh start atlas: fontconfig's list of the
//                installed fonts and reading the font file come with it, once a process
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdint>
#include <vector>

#include "ui/shell/character_demand.h"
#include "ui/shell/embedded.h"
#include "ui/shell/fonts.h"

namespace {

using namespace tavro;

struct Context {
  Context() {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
  }
  ~Context() { ImGui::DestroyContext(); }
};

void count_atlas(benchmark::State& state) {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  int glyphs = 0;
  for (const ImFont* font : atlas.Fonts) glyphs += font->Glyphs.Size;
  state.counters["width"] = atlas.TexWidth;
  state.counters["height"] = atlas.TexHeight;
  state.counters["texture_bytes"] = benchmark::Counter(4.0 * atlas.TexWidth * atlas.TexHeight,
                                                       benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  state.counters["glyphs"] = glyphs;
}

void note_range(char32_t first, char32_t last) {
  for (char32_t c = first; c <= last; ++c) ui::character_demand().note(c);
}

void BM_StartAtlas(benchmark::State& state) {
  Context context;
  for (auto _ : state) ui::load_fonts();
  count_atlas(state);
}
BENCHMARK(BM_StartAtlas)->Unit(benchmark::kMillisecond);

// The characters of the start atlas, as fonts.cpp has them.
constexpr ImWchar kStartRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2193, 0x2212,
                                    0x2212, 0x25B2, 0x25B2, 0x25BC, 0x25BC, 0x25CB, 0x25CB,
                                    0x25CF, 0x25CF, 0x27F3, 0x27F3, 0xFFFD, 0xFFFD, 0};

void BM_BareAtlasDataCopied(benchmark::State& state) {
  Context context;
  std::vector<std::pair<std::span<const std::uint8_t>, float>> fonts;
  for (const ui::FontSpec& entry : ui::font_table()) {
    std::span<const std::uint8_t> data = entry.face == ui::FontFace::Proportional ? TAVRO_EMBEDDED(font_sans)
                                         : entry.face == ui::FontFace::Strong     ? TAVRO_EMBEDDED(font_sans_bold)
                                         : entry.face == ui::FontFace::Monospace  ? TAVRO_EMBEDDED(font_mono)
                                                                                  : TAVRO_EMBEDDED(font_mono_bold);
    fonts.emplace_back(data, entry.size);
  }
  std::span<const std::uint8_t> symbols = TAVRO_EMBEDDED(font_symbols);
  for (auto _ : state) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.Clear();
    for (const auto& [data, size] : fonts) {
      ImFontConfig config;
      config.FontDataOwnedByAtlas = false;
      config.OversampleH = 2;
      config.OversampleV = 1;
      atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(data.data()), static_cast<int>(data.size()), size, &config,
                                 kStartRanges);
      config.MergeMode = true;
      atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(symbols.data()), static_cast<int>(symbols.size()), size,
                                 &config, kStartRanges);
    }
    benchmark::DoNotOptimize(atlas.Build());
  }
  count_atlas(state);
}
BENCHMARK(BM_BareAtlasDataCopied)->Unit(benchmark::kMillisecond);

void BM_AlphabetsAtStart(benchmark::State& state) {
  Context context;
  for (auto _ : state) {
    ui::load_fonts();
    note_range(0x0100, 0x024F);  // Latin Extended-A and -B
    note_range(0x1E00, 0x1EFF);  // Latin Extended Additional
    note_range(0x0370, 0x03FF);  // Greek
    note_range(0x0400, 0x052F);  // Cyrillic
    note_range(0x2000, 0x206F);  // general punctuation
    note_range(0x20A0, 0x20CF);  // currency
    ui::add_new_characters(8192);
  }
  count_atlas(state);
}
BENCHMARK(BM_AlphabetsAtStart)->Unit(benchmark::kMillisecond);

void BM_Ideographs(benchmark::State& state) {
  Context context;
  auto count = static_cast<char32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ui::load_fonts();
    ui::character_demand().note(U'\u4E00');
    ui::add_new_characters(8192);
    note_range(0x4E01, 0x4E01 + count - 1);
    state.ResumeTiming();
    ui::add_new_characters(8192);
  }
  count_atlas(state);
}
BENCHMARK(BM_Ideographs)->Arg(5)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FirstIdeograph(benchmark::State& state) {
  Context context;
  for (auto _ : state) {
    state.PauseTiming();
    ui::load_fonts();
    ui::character_demand().note(U'\u4F60');
    state.ResumeTiming();
    ui::add_new_characters(8192);
  }
  count_atlas(state);
}
BENCHMARK(BM_FirstIdeograph)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
