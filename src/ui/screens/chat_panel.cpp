#include "ui/screens/chat_panel.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ui/decide/app_layout.h"
#include "ui/decide/chat_scroll.h"
#include "ui/decide/palette.h"
#include "ui/decide/session_texts.h"
#include "ui/screens/app.h"
#include "ui/shell/drawable_text.h"
#include "ui/widgets/content_frame.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/widgets.h"

namespace tavro::ui {
namespace {

constexpr float kInputRowHeight = 34.0f;
constexpr float kSendButtonRoom = 56.0f;
constexpr float kBubbleTextWidth = 200.0f;
constexpr float kEdgeGripWidth = 4.0f;
constexpr std::uint32_t kPartnerBubble = palette::kPanel;

// The panel's left edge, dragged: the width the user wants, kept by the App.
void edge_grip(float& wanted_width) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImVec2 content = ImGui::GetCursorScreenPos();
  ImGui::PushClipRect(window->Pos, ImVec2(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y), false);
  ImGui::SetCursorScreenPos(window->Pos);
  ImGui::InvisibleButton("##chat-edge", ImVec2(kEdgeGripWidth, std::max(window->Size.y, 1.0f)));
  if (ImGui::IsItemHovered() || ImGui::IsItemActive()) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  if (ImGui::IsItemActive()) wanted_width -= ImGui::GetIO().MouseDelta.x;
  ImGui::PopClipRect();
  ImGui::SetCursorScreenPos(content);
}

// The farthest the list being drawn can scroll with what it holds so far, as the toolkit
// reckons it when the next frame begins.
float scroll_bottom_now() {
  const ImGuiWindow* list = ImGui::GetCurrentWindow();
  float content = list->DC.CursorMaxPos.y - list->DC.CursorStartPos.y;
  return std::max(0.0f, content + 2 * list->WindowPadding.y - list->InnerRect.GetHeight());
}

// The toolkit keeps a box's undo steps when it hands the box the keyboard back, and undoing the
// steps of a text that went out with a message breaks the box's text: they go with the text.
void forget_undo_steps(ImGuiID box) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(box);
  if (state == nullptr) return;
  ImStb::StbUndoState& undo = state->Stb.undostate;
  undo.undo_point = 0;
  undo.undo_char_point = 0;
  undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
}

void bubble(const net::ChatLine& line) {
  // A partner's text is data: drawn as it is, its control characters made visible.
  std::string text = drawable_outside_text(line.text);
  ImVec2 size = ImGui::CalcTextSize(text.c_str(), nullptr, false, kBubbleTextWidth);
  float width = size.x + 16.0f;
  if (line.from_me)
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
  ContentFrame frame({line.from_me ? palette::kAccent : kPartnerBubble, std::nullopt, ImVec2(8, 5), 8.0f});
  TextWrapScope wrap(ImGui::GetCursorPosX() + kBubbleTextWidth);
  label(text, line.from_me ? palette::kWhite : palette::kBodyText);
}

}  // namespace

void chat_side_panel(PanelArea& area, App& app, GuiContext& context) {
  float width = chat_panel_width(app.chat_panel_width, area.max.x - area.min.x);
  app.chat_panel_width = width;
  auto chat = right_panel(area, "chat", width, {rgb(palette::kWhite), rgb(palette::kBorder), {10, 10}});
  edge_grip(app.chat_panel_width);
  const ImGuiWindow* panel = ImGui::GetCurrentWindow();
  space(chat_heading_drop(app.control_session.remote_bar_rect, panel->Pos.x, panel->Pos.x + panel->Size.x,
                          ImGui::GetCursorScreenPos().y));
  draw_chat_panel(app, context);
}

void draw_chat_panel(App& app, GuiContext& context) {
  label("Chat", font(FontFace::Strong, 15), palette::kBodyText);
  ImGui::Separator();
  std::optional<std::string> counter = chat_byte_counter(app.chat_input);
  float counter_height = counter ? ImGui::GetTextLineHeightWithSpacing() : 0.0f;
  float height = std::max(1.0f, ImGui::GetContentRegionAvail().y - kInputRowHeight - counter_height);
  {
    StyleColours ground(ImGuiCol_ChildBg, palette::kWhite);
    bool shown = ImGui::BeginChild("messages", ImVec2(0, height), false);
    EndScope end(ImGui::EndChild);
    if (shown) {
      // Where the frame before left the list while it followed, kept with the list.
      ImGuiStorage& storage = *ImGui::GetStateStorage();
      const ImGuiID left_at_id = ImGui::GetID("left-at");
      float left_at = storage.GetFloat(left_at_id, -1.0f);
      ChatListScroll list{ImGui::GetScrollY(), ImGui::GetScrollMaxY(), 0,
                          left_at >= 0 ? std::optional(left_at) : std::nullopt};
      chat_panel_body(app.session);
      list.bottom_now = scroll_bottom_now();
      ChatListFollow follow = chat_list_follow(list);
      storage.SetFloat(left_at_id, follow.left_at.value_or(-1.0f));
      if (follow.to_bottom) {
        // Past the bottom: the toolkit stops the list at its end as the next frame begins, and
        // that frame follows at once.
        ImGui::SetScrollY(std::ceil(list.bottom_now));
        context.request_repaint();
      }
    }
  }
  if (counter) label(*counter, font(TextStyle::Small), palette::kRed);
  chat_input_row(app.net_commands, app.chat_input);
}

void chat_panel_body(const net::SessionShared& session) {
  // Drawn from a copy: the session thread takes the lock for every datagram.
  std::vector<net::ChatLine> chat = session->with([](net::SessionState& state) {
    state.chat_received = 0;
    return state.chat;
  });
  if (chat.empty()) {
    wrapped_label("Messages travel through the same encrypted tunnel.", font(TextStyle::Small), palette::kCaption);
    return;
  }
  for (const net::ChatLine& line : chat) {
    bubble(line);
    space(3);
  }
}

void chat_input_row(const std::optional<net::NetCommandSender>& net_commands, std::string& chat_input) {
  ImVec2 row = ImGui::GetCursorPos();
  float box_width = std::max(1.0f, ImGui::GetContentRegionAvail().x - kSendButtonRoom);
  // "Send" is drawn first, at the box's right: the box is then the last item, which can be
  // handed the keyboard back in the frame of its Enter.
  ImGui::SetCursorPos(ImVec2(row.x + box_width + ImGui::GetStyle().ItemSpacing.x, row.y));
  bool clicked = false;
  {
    // As high as the box beside it.
    StyleVars height;
    height.push(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, kTextBoxPaddingY));
    clicked = ImGui::Button("Send");
  }
  ImGui::SetCursorPos(row);
  bool entered = false;
  ImGuiID box = 0;
  {
    TextBoxFrame frame;
    ItemWidthScope width(box_width);
    ImGui::InputTextWithHint("##chat-message", "Type a message", &chat_input);
    box = ImGui::GetItemID();
    entered = submitted_by_enter();
  }
  ChatAsked asked = entered ? ChatAsked::ByEnter : clicked ? ChatAsked::BySendButton : ChatAsked::No;
  ChatSend outcome = decide_chat_send(asked != ChatAsked::No, chat_input);
  if (outcome == ChatSend::Send) {
    net::send_net_command(net_commands, {net::NetCommand::SendChat{std::exchange(chat_input, {})}});
    forget_undo_steps(box);
  }
  // The toolkit gives it in the next frame; the window shell keeps the keys typed meanwhile
  // for the box.
  if (chat_box_takes_keyboard(asked, outcome)) ImGui::SetKeyboardFocusHere(-1);
}

}  // namespace tavro::ui
