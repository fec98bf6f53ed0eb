#include "ui/widgets/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/decide/palette.h"
#include "ui/decide/text_fitting.h"
#include "ui/widgets/theme.h"

namespace tavro::ui {
namespace {

// A turn of the spinner takes a second; thirty frames a second show it turning smoothly.
constexpr double kSpinnerTurnsPerSecond = 1.0;
constexpr std::chrono::milliseconds kSpinnerFrameInterval{33};

// The lines as one text, drawn as they are: they already fit, so the toolkit must not break
// them again.
void draw_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (&line != &lines.front()) text += '\n';
    text += line;
  }
  TextWrapScope no_wrap(-1.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

}  // namespace

StyleColours& StyleColours::push(ImGuiCol item, std::uint32_t hex) {
  ImGui::PushStyleColor(item, rgb(hex));
  ++count_;
  return *this;
}

StyleVars& StyleVars::push(ImGuiStyleVar item, float value) {
  ImGui::PushStyleVar(item, value);
  ++count_;
  return *this;
}

StyleVars& StyleVars::push(ImGuiStyleVar item, ImVec2 value) {
  ImGui::PushStyleVar(item, value);
  ++count_;
  return *this;
}

void label(std::string_view text, ImFont* font, std::uint32_t colour) {
  FontScope face(font);
  label(text, colour);
}

void label(std::string_view text, std::uint32_t colour) {
  StyleColours text_colour(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

float text_width(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

void wrapped_label(std::string_view text, ImFont* font, std::uint32_t colour) {
  FontScope face(font);
  wrapped_label(text, colour);
}

void wrapped_label(std::string_view text, std::uint32_t colour) {
  StyleColours text_colour(ImGuiCol_Text, colour);
  draw_lines(wrap_at_blanks(text, ImGui::GetContentRegionAvail().x, text_width));
}

void space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

bool submitted_by_enter() {
  bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
               ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
  return ImGui::IsItemDeactivated() && enter;
}

void hover_text(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  // The tooltip with its own margins stays inside the window.
  float widest = ImGui::GetMainViewport()->Size.x - 4 * ImGui::GetStyle().WindowPadding.x;
  ImGui::BeginTooltip();
  EndScope end(ImGui::EndTooltip);
  draw_lines(wrap_at_blanks(text, std::max(widest, 1.0f), text_width));
}

bool link(const char* text, ImFont* font) {
  FontScope face(font);
  ImVec2 size = ImGui::CalcTextSize(text);
  ImVec2 at = ImGui::GetCursorScreenPos();
  bool clicked = ImGui::InvisibleButton(text, size);
  bool hovered = ImGui::IsItemHovered();
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddText(at, rgb(palette::kAccent), text);
  if (hovered) {
    float base = at.y + size.y - 1.0f;
    painter->AddLine(ImVec2(at.x, base), ImVec2(at.x + size.x, base), rgb(palette::kAccent));
    ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  return clicked;
}

bool tint_button(const char* text, std::uint32_t fill, ImVec2 size, float rounding) {
  StyleColours colours;
  colours.push(ImGuiCol_Button, fill).push(ImGuiCol_ButtonHovered, fill).push(ImGuiCol_ButtonActive, fill);
  StyleVars vars;
  vars.push(ImGuiStyleVar_FrameRounding, rounding).push(ImGuiStyleVar_FrameBorderSize, 1.0f);
  return ImGui::Button(text, size);
}

void spinner(GuiContext& context) {
  float side = ImGui::GetFrameHeight();
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(side, side));
  float radius = side * 0.5f - 2.0f;
  ImVec2 centre(at.x + side * 0.5f, at.y + side * 0.5f);
  double turn = std::fmod(ImGui::GetTime() * kSpinnerTurnsPerSecond, 1.0);
  float start = static_cast<float>(turn * 2.0 * IM_PI);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->PathArcTo(centre, radius, start, start + IM_PI * 1.5f, 24);
  painter->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), 0, 3.0f);
  context.request_repaint_after(kSpinnerFrameInterval);
}

void status_dot(std::uint32_t colour, float row_height) {
  constexpr float kSide = 10.0f;
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kSide, row_height));
  ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + kSide / 2, at.y + row_height / 2), kSide / 2, rgb(colour));
}

TextBoxFrame::TextBoxFrame() {
  vars_.push(ImGuiStyleVar_FramePadding, ImVec2(8, kTextBoxPaddingY))
      .push(ImGuiStyleVar_FrameRounding, 5.0f)
      .push(ImGuiStyleVar_FrameBorderSize, 1.0f);
  colours_.push(ImGuiCol_FrameBg, palette::kTextBox).push(ImGuiCol_Border, palette::kBorder);
}

}  // namespace tavro::ui
