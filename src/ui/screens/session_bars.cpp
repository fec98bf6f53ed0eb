#include "ui/screens/session_bars.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "ui/decide/palette.h"
#include "ui/decide/session_texts.h"
#include "ui/shell/drawable_text.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/widgets.h"

namespace tavro::ui {
namespace {

constexpr std::uint32_t kTrafficColour = 0xB8C8DC;
constexpr std::uint32_t kChatOpenColour = palette::kAccent;
constexpr std::uint32_t kDisconnectColour = palette::kRed;
constexpr float kBarButtonRounding = 5.0f;
constexpr float kDotSide = 10.0f;
constexpr float kBeforeChatButton = 8.0f;
constexpr const char* kDisconnectLabel = "Disconnect";
constexpr const char* kHideLabel = "▲###hide";

ImFont* title_font() { return font(FontFace::Strong, 14); }
ImFont* traffic_font() { return font(TextStyle::Body); }

// A text's width in that font, as the toolkit lays it out (whole points).
TextMeasure width_in(ImFont* face) {
  return [face](std::string_view text) {
    return std::floor(face->CalcTextSizeA(face->FontSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x +
                      0.99999f);
  };
}

// A bar button's width: its label in the current font (what follows "###" is its name, not shown).
float button_width(const std::string& label) {
  std::string drawn = drawable_text(label);
  return ImGui::CalcTextSize(drawn.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

float spacing() { return ImGui::GetStyle().ItemSpacing.x; }

std::uint64_t elapsed_now(const SessionCounters& counters) {
  return elapsed_seconds(counters.connected_since, Instant::clock::now());
}

BarLayout lay_out(const BarTexts& texts, const BarRow& row) {
  return bar_layout({texts.first, width_in(title_font())}, {texts.second, width_in(traffic_font())}, row);
}

BarTexts remote_bar_texts(const RemoteBarItems& items) {
  const SessionCounters& counters = items.counters;
  return {drawable_text(items.partner_text),
          drawable_text(remote_bar_traffic(elapsed_now(counters), counters.bytes_received, counters.bytes_sent))};
}

BarTexts session_bar_texts(const SessionBarItems& items) {
  const SessionCounters& counters = items.counters;
  return {drawable_text(items.title), drawable_text(session_bar_line(items.relay_suffix, elapsed_now(counters),
                                                                     counters.bytes_received, counters.bytes_sent))};
}

std::string chat_label(const RemoteBarItems& items, bool chat_open) {
  return chat_button_text(items.counters.chat_received, chat_open) + "###chat";
}

std::string full_screen_label(bool full_screen) { return full_screen_button_text(full_screen) + "###full-screen"; }

float two_lines_height() { return title_font()->FontSize + ImGui::GetStyle().ItemSpacing.y + traffic_font()->FontSize; }

// Labels on one row sit on the buttons' text line.
void row_label(const FittedText& text, const std::string& whole, ImFont* face, std::uint32_t colour) {
  FontScope font_scope(face);
  ImGui::AlignTextToFramePadding();
  label(text.text, colour);
  if (text.cut) hover_text(whole);
  ImGui::SameLine();
}

void line_label(const FittedText& text, const std::string& whole, ImFont* face, std::uint32_t colour) {
  label(text.text, face, colour);
  if (text.cut) hover_text(whole);
}

// The dot and the two texts as the layout puts them; the cursor is left where the buttons
// begin: buttons_gap after the texts, on their row or beside the middle of their two lines.
void bar_texts(const BarLayout& layout, const BarTexts& whole, float buttons_gap) {
  ImVec2 origin = ImGui::GetCursorScreenPos();
  float frame_height = ImGui::GetFrameHeight();
  float height = frame_height;
  if (layout.two_lines) {
    height = two_lines_height();
    status_dot(palette::kGreen, title_font()->FontSize);
    ImGui::SameLine();
    GroupScope lines;
    line_label(layout.first, whole.first, title_font(), palette::kWhite);
    line_label(layout.second, whole.second, traffic_font(), kTrafficColour);
  } else {
    status_dot(palette::kGreen, frame_height);
    ImGui::SameLine();
    row_label(layout.first, whole.first, title_font(), palette::kWhite);
    row_label(layout.second, whole.second, traffic_font(), kTrafficColour);
  }
  // Beside two lines the buttons start a line of their own height, placed at their middle.
  ImGui::SetCursorScreenPos(
      ImVec2(origin.x + layout.texts_right + buttons_gap, origin.y + std::max(0.0f, height - frame_height) / 2));
}

// Where the remote bar's texts go in a window that wide, with the buttons that its flags name.
BarLayout remote_bar_layout(const BarTexts& texts, const RemoteBarItems& items, bool chat_open, bool full_screen,
                            float window_width) {
  float buttons = button_width(chat_label(items, chat_open)) + button_width(full_screen_label(full_screen)) +
                  button_width(kDisconnectLabel) + button_width(kHideLabel) + 3 * spacing();
  // The bar's frame stays inside the margin the toolkit keeps at the window's edges.
  float right = window_width - 2 * ImGui::GetStyle().DisplaySafeAreaPadding.x - 2 * kBarMarginX;
  return lay_out(texts, {kDotSide + spacing(), right, spacing(), spacing() + kBeforeChatButton, buttons});
}

void send_disconnect(const std::optional<net::NetCommandSender>& net_commands) {
  net::send_net_command(net_commands, {net::NetCommand::Disconnect{}});
}

}  // namespace

bool bar_button(const std::string& text, std::uint32_t fill) {
  StyleColours colour(ImGuiCol_Text, palette::kWhite);
  return tint_button(drawable_text(text).c_str(), fill, ImVec2(0, 0), kBarButtonRounding);
}

void remote_bar_row(const RemoteBarItems& items, const std::optional<net::NetCommandSender>& net_commands,
                    bool& chat_open, bool& bar_hidden, bool& full_screen, GuiContext& context) {
  GroupScope row;
  remote_bar_ui(items, net_commands, chat_open, bar_hidden, full_screen, context);
}

void remote_bar_ui(const RemoteBarItems& items, const std::optional<net::NetCommandSender>& net_commands,
                   bool& chat_open, bool& bar_hidden, bool& full_screen, GuiContext& context) {
  std::uint64_t unread = items.counters.chat_received;
  if (bar_hidden) {
    if (bar_button(bar_tab_text(items.partner_text, unread) + "###tab", items.button_colour)) bar_hidden = false;
    hover_text("Show the bar");
    return;
  }
  BarTexts texts = remote_bar_texts(items);
  bar_texts(remote_bar_layout(texts, items, chat_open, full_screen, ImGui::GetMainViewport()->Size.x), texts,
            spacing() + kBeforeChatButton);
  GroupScope buttons_row;
  if (bar_button(chat_label(items, chat_open), chat_open ? kChatOpenColour : items.button_colour)) {
    chat_open = !chat_open;
  }
  ImGui::SameLine();
  if (bar_button(full_screen_label(full_screen), items.button_colour)) {
    full_screen = !full_screen;
    context.set_full_screen(full_screen);
  }
  ImGui::SameLine();
  if (bar_button(kDisconnectLabel, kDisconnectColour)) send_disconnect(net_commands);
  ImGui::SameLine();
  if (bar_button(kHideLabel, items.button_colour)) bar_hidden = true;
  hover_text("Hide the bar");
}

SessionBarLayout session_bar_layout(const SessionBarItems& items, float window_width) {
  BarRow row{kDotSide + spacing(), window_width - 2 * kBarMarginX, spacing(), spacing(),
             button_width(kDisconnectLabel)};
  BarTexts texts = session_bar_texts(items);
  BarLayout layout = lay_out(texts, row);
  return {std::move(texts), std::move(layout)};
}

float session_bar_height(const BarLayout& layout) {
  return layout.two_lines ? two_lines_height() : ImGui::GetFrameHeight();
}

void session_bar_traffic(const SessionBarLayout& bar, const std::optional<net::NetCommandSender>& net_commands) {
  bar_texts(bar.layout, bar.texts, spacing());
  session_bar(net_commands);
}

void session_bar(const std::optional<net::NetCommandSender>& net_commands) {
  float right = ImGui::GetWindowContentRegionMax().x;
  // Laid out from the right edge; on a narrow window it follows the texts instead.
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - button_width(kDisconnectLabel)));
  if (bar_button(kDisconnectLabel, kDisconnectColour)) send_disconnect(net_commands);
}

}  // namespace tavro::ui
