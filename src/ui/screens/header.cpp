#include "ui/screens/header.h"

#include <optional>

#include "base/crash.h"
#include "ui/decide/palette.h"
#include "ui/shell/fonts.h"
#include "ui/shell/icon.h"
#include "ui/widgets/theme.h"

namespace tavro::ui {
namespace {

constexpr const char* kIconTextureName = "tavro-icon";
constexpr std::uint32_t kSubtitleColour = 0xC8DCF5;

// Writes the text with its left edge at x and its line centred on y.
void text_left_centred(ImDrawList* painter, ImFont* font, float size, float x, float y, std::uint32_t colour,
                       const char* text) {
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, text);
  painter->AddText(font, size, ImVec2(x, y - extent.y * 0.5f), rgb(colour), text);
}

}  // namespace

ImTextureID app_icon_texture(GuiContext& context) {
  if (std::optional<ImTextureID> kept = context.kept_texture(kIconTextureName)) return *kept;
  std::optional<RgbaImage> icon = decode_picture_rgba(icon_png());
  if (!icon) fail_invariant("icon");
  auto texture = context.create_texture(*icon);
  if (!texture) fail_invariant("icon texture: " + texture.error());
  context.keep_texture(kIconTextureName, *texture);
  return *texture;
}

void header_panel_body(GuiContext& context) {
  ImVec2 min = ImGui::GetWindowPos();
  ImVec2 size = ImGui::GetWindowSize();
  ImVec2 max(min.x + size.x, min.y + size.y);
  float x0 = min.x;
  float cy = (min.y + max.y) * 0.5f;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilledMultiColor(min, max, rgb(palette::kHeading), rgb(palette::kAccent), rgb(palette::kAccent),
                                   rgb(palette::kHeading));
  constexpr float kIconSide = 42.0f;
  ImVec2 icon_centre(x0 + 40.0f, cy);
  painter->AddImage(app_icon_texture(context), ImVec2(icon_centre.x - kIconSide / 2, icon_centre.y - kIconSide / 2),
                    ImVec2(icon_centre.x + kIconSide / 2, icon_centre.y + kIconSide / 2));
  text_left_centred(painter, font(FontFace::Proportional, 22.0f), 22.0f, x0 + 76.0f, cy - 9.0f, palette::kWhite,
                    "TAVRO");
  text_left_centred(painter, font(FontFace::Proportional, 12.5f), 12.5f, x0 + 77.0f, cy + 14.0f, kSubtitleColour,
                    "Secure remote support");
}

}  // namespace tavro::ui
