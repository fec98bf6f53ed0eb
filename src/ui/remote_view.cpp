#include "ui/remote_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/app.h"
#include "ui/fonts.h"
#include "ui/input_mapping.h"
#include "ui/theme.h"

namespace tavro::ui {
namespace {

constexpr std::uint32_t kWaitingColour = 0xC8C8C8;

// A text box has the keyboard now (it may have taken it in this frame).
bool text_box_active_now() {
  const ImGuiContext& g = *GImGui;
  return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
}

// Dear ImGui's own input (pointer moves, clicks, keys) reaches the toolkit's widgets; the
// partner gets the events of the frame as the shell recorded them.
void forward_input(App& app, GuiContext& context, const std::optional<ScreenRect>& picture, bool hovered) {
  // The text box's state at the frame's start is what the toolkit last said it wants; a box
  // that gave up the keyboard in this frame (its Enter sending a chat) still counts.
  bool focused = ImGui::GetIO().WantTextInput || text_box_active_now();
  RemoteViewGeometry view{picture, app.remote_bar_rect, hovered, focused};
  MappedInput mapped =
      map_frame_input(context.frame_input(), view, {app.last_pointer, app.last_modifiers, std::move(app.held_down)});
  app.last_pointer = mapped.forwarded.last_pointer;
  app.last_modifiers = mapped.forwarded.last_modifiers;
  app.held_down = std::move(mapped.forwarded.held_down);
  for (const net::InputEvent& event : mapped.events) net::send_net_command(app.net_commands, {net::NetCommand::Input{event}});
}

}  // namespace

ScreenRect picture_rect(const ScreenRect& panel, ImVec2 picture_size) {
  if (picture_size.x <= 0 || picture_size.y <= 0) return {panel.min, panel.min};
  float scale = std::min(panel.width() / picture_size.x, panel.height() / picture_size.y);
  ImVec2 size(picture_size.x * scale, picture_size.y * scale);
  ImVec2 min(panel.min.x + (panel.width() - size.x) * 0.5f, panel.min.y + (panel.height() - size.y) * 0.5f);
  return {min, ImVec2(min.x + size.x, min.y + size.y)};
}

void waiting_for_screen(const ScreenRect& panel) {
  constexpr const char* kText = "Waiting for your partner's screen…";
  ImFont* face = font(FontFace::Proportional, 16);
  ImVec2 size = face->CalcTextSizeA(face->FontSize, FLT_MAX, 0.0f, kText);
  ImVec2 at((panel.min.x + panel.max.x - size.x) * 0.5f, (panel.min.y + panel.max.y - size.y) * 0.5f);
  ImGui::GetWindowDrawList()->AddText(face, face->FontSize, at, rgb(kWaitingColour), kText);
}

void remote_view(App& app, GuiContext& context) {
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 available = ImGui::GetContentRegionAvail();
  ScreenRect panel{at, ImVec2(at.x + std::max(available.x, 0.0f), at.y + std::max(available.y, 0.0f))};
  if (!app.remote_texture) {
    waiting_for_screen(panel);
    // Nothing is looked at; only what the partner still holds down is let go.
    forward_input(app, context, std::nullopt, false);
    return;
  }
  ScreenRect picture = picture_rect(panel, app.picture_size);
  // One region over the whole panel, so that the toolkit's widgets elsewhere see the pointer
  // as taken here; the toolkit refuses a region of no size.
  ImGui::InvisibleButton("remote-picture", ImVec2(std::max(panel.width(), 1.0f), std::max(panel.height(), 1.0f)),
                         ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                             ImGuiButtonFlags_MouseButtonMiddle);
  // Hovered means that no other window lies over the pointer; a press held elsewhere (on the
  // bar's ground, say) does not stop the pointer from being the partner's.
  bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  ImGui::GetWindowDrawList()->AddImage(*app.remote_texture, picture.min, picture.max, ImVec2(0, 0), ImVec2(1, 1),
                                       IM_COL32_WHITE);
  forward_input(app, context, picture, hovered);
}

}  // namespace tavro::ui
