#pragma once
// Small pieces the screens are drawn with. Every Push has its Pop on every path: the guards
// below pop in their destructors (Dear ImGui's assertions are live).
#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "ui/shell/fonts.h"
#include "ui/shell/gui_context.h"

namespace tavro::ui {

class [[nodiscard]] StyleColours {
 public:
  StyleColours() = default;
  StyleColours(ImGuiCol item, std::uint32_t hex) { push(item, hex); }
  StyleColours(const StyleColours&) = delete;
  StyleColours& operator=(const StyleColours&) = delete;
  ~StyleColours() { ImGui::PopStyleColor(count_); }
  StyleColours& push(ImGuiCol item, std::uint32_t hex);

 private:
  int count_ = 0;
};

class [[nodiscard]] StyleVars {
 public:
  StyleVars() = default;
  StyleVars(const StyleVars&) = delete;
  StyleVars& operator=(const StyleVars&) = delete;
  ~StyleVars() { ImGui::PopStyleVar(count_); }
  StyleVars& push(ImGuiStyleVar item, float value);
  StyleVars& push(ImGuiStyleVar item, ImVec2 value);

 private:
  int count_ = 0;
};

class [[nodiscard]] FontScope {
 public:
  explicit FontScope(ImFont* font) { ImGui::PushFont(font); }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;
  ~FontScope() { ImGui::PopFont(); }
};

class [[nodiscard]] DisabledScope {
 public:
  explicit DisabledScope(bool disabled) { ImGui::BeginDisabled(disabled); }
  DisabledScope(const DisabledScope&) = delete;
  DisabledScope& operator=(const DisabledScope&) = delete;
  ~DisabledScope() { ImGui::EndDisabled(); }
};

class [[nodiscard]] GroupScope {
 public:
  GroupScope() { ImGui::BeginGroup(); }
  GroupScope(const GroupScope&) = delete;
  GroupScope& operator=(const GroupScope&) = delete;
  ~GroupScope() { ImGui::EndGroup(); }
};

class [[nodiscard]] ItemWidthScope {
 public:
  explicit ItemWidthScope(float width) { ImGui::PushItemWidth(width); }
  ItemWidthScope(const ItemWidthScope&) = delete;
  ItemWidthScope& operator=(const ItemWidthScope&) = delete;
  ~ItemWidthScope() { ImGui::PopItemWidth(); }
};

// The End of a Begin that returned true, when the scope is left.
class [[nodiscard]] EndScope {
 public:
  explicit EndScope(void (*end)()) : end_(end) {}
  EndScope(const EndScope&) = delete;
  EndScope& operator=(const EndScope&) = delete;
  ~EndScope() { end_(); }

 private:
  void (*end_)();
};

class [[nodiscard]] TextWrapScope {
 public:
  // Wraps at that many points right of the window's left edge; 0: the content region's edge.
  explicit TextWrapScope(float local_x = 0.0f) { ImGui::PushTextWrapPos(local_x); }
  TextWrapScope(const TextWrapScope&) = delete;
  TextWrapScope& operator=(const TextWrapScope&) = delete;
  ~TextWrapScope() { ImGui::PopTextWrapPos(); }
};

// A text drawn as it is (never as a format string), wrapped where a TextWrapScope says.
void label(std::string_view text, ImFont* font, std::uint32_t colour);
void label(std::string_view text, std::uint32_t colour);

// The width of the text in the current font.
float text_width(std::string_view text);

// A text drawn as it is, broken into lines at its blanks only (never after a quote or other
// punctuation), at the content region's right edge.
void wrapped_label(std::string_view text, ImFont* font, std::uint32_t colour);
void wrapped_label(std::string_view text, std::uint32_t colour);

// Extra space of that many points before the next item.
void space(float points);

// The text box just drawn gave up the keyboard in this frame because Enter was pressed.
bool submitted_by_enter();

// A tooltip for the item just drawn while the pointer is over it, its text broken at blanks
// where it is wider than the window allows.
void hover_text(std::string_view text);

// A text in the link colour, underlined while hovered; true when clicked.
bool link(const char* text, ImFont* font);

// A button filled with the colour, its frame drawn; label in the current font and text colour.
bool tint_button(const char* label, std::uint32_t fill, ImVec2 size, float rounding);

// A turning arc of the interaction height; asks for the frames that turn it.
void spinner(GuiContext& context);

// A 10 by 10 point area with a filled circle of radius 5 in the colour, centred in a row of
// the given height.
void status_dot(std::uint32_t colour, float row_height);

// The single-line text boxes' frame: inner margins 8 by 6, fill and border of the palette,
// corners of radius 5.
// The text boxes' inner margin above and below their text.
inline constexpr float kTextBoxPaddingY = 6.0f;

class [[nodiscard]] TextBoxFrame {
 public:
  TextBoxFrame();

 private:
  StyleVars vars_;
  StyleColours colours_;
};

}  // namespace tavro::ui
