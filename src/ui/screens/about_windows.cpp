#include "ui/screens/about_windows.h"

#include <imgui.h>

#include "ui/decide/palette.h"
#include "ui/screens/header.h"
#include "ui/widgets/widgets.h"

namespace tavro::ui {

const std::array<std::string_view, 5> kAboutBullets = {
    "• Connect to any PC with just an ID and a password. No setup and no network changes.",
    "• Works across offices, homes and the internet through TAVRO's secure relay.",
    "• Every session is encrypted end to end. Only the two connected PCs can see it.",
    "• The PC owner stays in control: make a new password at any time, or turn remote control off.",
    "• Handle admin prompts remotely once the TAVRO helper is set up.",
};

const std::array<GuideStep, 4> kGuideSteps = {{
    {"1", "Open TAVRO on both PCs",
     "Copy TAVRO.exe to the PC and open it. There is nothing to install. If Windows shows \"Windows protected your "
     "PC\", choose More info, then Run anyway."},
    {"2", "Share the ID and password",
     "On the PC that needs support, give the Your ID and Password shown on the main screen to your support person."},
    {"3", "Connect",
     "On the support PC, enter that ID and password under Control a remote computer and click Connect."},
    {"4", "Finish the session",
     "Click Disconnect at any time. TAVRO then changes the password by itself, so the old one can never be used "
     "again."},
}};

const std::array<std::string_view, 4> kGuideTips = {
    "• When Windows asks about the firewall, click Allow access.",
    "• TAVRO runs as administrator: click Yes when Windows asks. Admin (UAC) prompts can then be handled remotely.",
    "• While connected, the bar at the top has Chat, Full screen and Disconnect. Click ▲ to hide it and the small tab "
    "to show it again.",
    "• If TAVRO does not open, send the file TAVRO-log.txt from the %TEMP% folder to your support team.",
};

void about_window_body(GuiContext& context) {
  constexpr float kIconSide = 48.0f;
  ImFont* title_font = font(FontFace::Strong, 22);
  float top = ImGui::GetCursorPosY();
  ImGui::Image(app_icon_texture(context), ImVec2(kIconSide, kIconSide));
  ImGui::SameLine();
  // The two labels as one column, centred on the icon.
  float column_height = title_font->FontSize + ImGui::GetStyle().ItemSpacing.y + ImGui::GetTextLineHeight();
  ImGui::SetCursorPosY(top + (kIconSide - column_height) * 0.5f);
  {
    GroupScope column;
    label("TAVRO", title_font, palette::kHeading);
    label("Remote Support · Version 1.1.0", palette::kCaption);
  }
  ImGui::SetCursorPosY(top + kIconSide + ImGui::GetStyle().ItemSpacing.y);
  space(8);
  TextWrapScope wrap;
  label("Fast, secure remote support for your team and your customers.", font(FontFace::Strong, 14),
        palette::kBodyText);
  space(6);
  for (std::string_view bullet : kAboutBullets) label(bullet, palette::kBodyText);
}

void quick_start_guide_body() {
  TextWrapScope wrap;
  label("Getting started with TAVRO", font(FontFace::Strong, 17), palette::kHeading);
  space(6);
  for (std::size_t i = 0; i < kGuideSteps.size(); ++i) {
    const GuideStep& step = kGuideSteps[i];
    label(step.number, font(FontFace::Strong, 16), palette::kAccent);
    ImGui::SameLine();
    {
      GroupScope column;
      label(step.title, font(FontFace::Strong, 14), palette::kBodyText);
      label(step.text, palette::kCaption);
    }
    space(4);
    if (i + 1 == kGuideSteps.size()) space(4);
  }
  ImGui::Separator();
  label("Tips", font(FontFace::Strong, 14), palette::kHeading);
  for (std::string_view tip : kGuideTips) label(tip, font(TextStyle::Small), palette::kCaption);
}

}  // namespace tavro::ui
