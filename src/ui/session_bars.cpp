#include "ui/session_bars.h"

#include <imgui.h>

#include <algorithm>

#include "ui/drawable_text.h"
#include "ui/palette.h"
#include "ui/session_texts.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace tavro::ui {
namespace {

constexpr std::uint32_t kTrafficColour = 0xB8C8DC;
constexpr std::uint32_t kChatOpenColour = palette::kAccent;
constexpr std::uint32_t kDisconnectColour = palette::kRed;
constexpr float kBarButtonRounding = 5.0f;

// Labels sit on the buttons' text line.
void row_label(const std::string& text, ImFont* face, std::uint32_t colour) {
  FontScope font_scope(face);
  ImGui::AlignTextToFramePadding();
  label(drawable_text(text), colour);
  ImGui::SameLine();
}

std::uint64_t elapsed_now(const SessionCounters& counters) {
  return elapsed_seconds(counters.connected_since, net::Instant::clock::now());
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
  status_dot(palette::kGreen, ImGui::GetFrameHeight());
  ImGui::SameLine();
  row_label(items.partner_text, font(FontFace::Strong, 14), palette::kWhite);
  row_label(remote_bar_traffic(elapsed_now(items.counters), items.counters.bytes_received, items.counters.bytes_sent),
            font(TextStyle::Body), kTrafficColour);
  ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x + 8.0f);
  if (bar_button(chat_button_text(unread, chat_open) + "###chat", chat_open ? kChatOpenColour : items.button_colour)) {
    chat_open = !chat_open;
  }
  ImGui::SameLine();
  if (bar_button(full_screen_button_text(full_screen) + "###full-screen", items.button_colour)) {
    full_screen = !full_screen;
    context.set_full_screen(full_screen);
  }
  ImGui::SameLine();
  if (bar_button("Disconnect", kDisconnectColour)) send_disconnect(net_commands);
  ImGui::SameLine();
  if (bar_button("▲###hide", items.button_colour)) bar_hidden = true;
  hover_text("Hide the bar");
}

float session_bar_height() { return ImGui::GetFrameHeight(); }

void session_bar_traffic(const SessionBarItems& items, const std::optional<net::NetCommandSender>& net_commands) {
  status_dot(palette::kGreen, ImGui::GetFrameHeight());
  ImGui::SameLine();
  row_label(items.title, font(FontFace::Strong, 14), palette::kWhite);
  row_label(session_bar_line(items.relay_suffix, elapsed_now(items.counters), items.counters.bytes_received,
                             items.counters.bytes_sent),
            font(TextStyle::Body), kTrafficColour);
  session_bar(net_commands);
}

void session_bar(const std::optional<net::NetCommandSender>& net_commands) {
  constexpr const char* kText = "Disconnect";
  float width = ImGui::CalcTextSize(kText).x + ImGui::GetStyle().FramePadding.x * 2;
  float right = ImGui::GetWindowContentRegionMax().x;
  // Laid out from the right edge; on a narrow window it follows the line instead.
  ImGui::SameLine(std::max(ImGui::GetCursorPosX(), right - width));
  if (bar_button(kText, kDisconnectColour)) send_disconnect(net_commands);
}

}  // namespace tavro::ui
