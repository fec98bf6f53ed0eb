#pragma once
// The About window and the quick start guide: fixed texts, the About window with the icon.
#include <array>
#include <string_view>

#include "ui/shell/gui_context.h"

namespace tavro::ui {

inline constexpr const char* kAboutTitle = "About TAVRO";
inline constexpr const char* kGuideTitle = "Quick start guide";
inline constexpr float kAboutWidth = 420.0f;
inline constexpr float kGuideWidth = 460.0f;

struct GuideStep {
  std::string_view number;
  std::string_view title;
  std::string_view text;
};

extern const std::array<std::string_view, 5> kAboutBullets;
extern const std::array<GuideStep, 4> kGuideSteps;
extern const std::array<std::string_view, 4> kGuideTips;

void about_window_body(GuiContext& context);
void quick_start_guide_body();

}  // namespace tavro::ui
