#include "ui/screens/remote_view.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "ui/decide/input_mapping.h"
#include "ui/decide/picture_rect.h"
#include "ui/screens/app.h"
#include "ui/shell/fonts.h"
#include "ui/widgets/theme.h"

namespace tavro::ui {
namespace {

constexpr std::uint32_t kWaitingColour = 0xC8C8C8;
constexpr std::uint32_t kGroundColour = 0x121822;

// The dark ground beside the picture (all of the panel without one). Painting it under the
// picture too would cost a fill of every pixel the picture then covers; each band reaches a
// point into the picture, so no seam opens where their edges fall between two pixels.
void paint_ground(const ScreenRect& panel, const std::optional<ScreenRect>& picture) {
  ImDrawList& draw_list = *ImGui::GetWindowDrawList();
  ImU32 ground = rgb(kGroundColour);
  if (!picture) {
    draw_list.AddRectFilled(panel.min, panel.max, ground);
    return;
  }
  const ScreenRect& p = *picture;
  if (p.min.y > panel.min.y) draw_list.AddRectFilled(panel.min, ImVec2(panel.max.x, p.min.y + 1), ground);
  if (p.max.y < panel.max.y) draw_list.AddRectFilled(ImVec2(panel.min.x, p.max.y - 1), panel.max, ground);
  if (p.min.x > panel.min.x)
    draw_list.AddRectFilled(ImVec2(panel.min.x, p.min.y), ImVec2(p.min.x + 1, p.max.y), ground);
  if (p.max.x < panel.max.x)
    draw_list.AddRectFilled(ImVec2(p.max.x - 1, p.min.y), ImVec2(panel.max.x, p.max.y), ground);
}

// A text box has the keyboard now (it may have taken it in this frame).
bool text_box_active_now() {
  const ImGuiContext& g = *GImGui;
  return g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID;
}

ScreenRect window_rect(const ImGuiWindow& window) {
  return {window.Pos, ImVec2(window.Pos.x + window.Size.x, window.Pos.y + window.Size.y)};
}

// TAVRO's windows in front of the view where they showed in the frame before, the one the
// user saw while making this frame's input: the windows drawn after the view are still where
// they were, and one that only opens in this frame was not there to be clicked. Tooltips let
// clicks through, as they do for the toolkit.
std::vector<ScreenRect> windows_over(const ImGuiWindow* view) {
  std::vector<ScreenRect> over;
  const ImVector<ImGuiWindow*>& windows = GImGui->Windows;  // back to front
  const auto* in_front = std::find(windows.begin(), windows.end(), view);
  if (in_front == windows.end()) return over;
  for (++in_front; in_front != windows.end(); ++in_front) {
    const ImGuiWindow& window = **in_front;
    if (!window.WasActive || window.Hidden) continue;
    if ((window.Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_NoMouseInputs)) != 0) continue;
    over.push_back(window_rect(window));
  }
  return over;
}

// Another of the toolkit's items holds the mouse: a drag that began on the chat panel's edge, a
// window's title or a scroll bar before this frame. A text box holds only the keyboard.
bool mouse_held_elsewhere(ImGuiID view_item) {
  const ImGuiContext& g = *GImGui;
  return ImGui::IsAnyMouseDown() && g.ActiveId != 0 && g.ActiveId != view_item && g.ActiveId != g.InputTextState.ID;
}

// Dear ImGui's own input (pointer moves, clicks, keys) reaches the toolkit's widgets; the
// partner gets the events of the frame as the shell recorded them.
void forward_input(App& app, GuiContext& context, RemoteViewGeometry view) {
  // The text box's state at the frame's start is what the toolkit last said it wants; a box
  // that gave up the keyboard in this frame (its Enter sending a chat) still counts.
  view.focused = ImGui::GetIO().WantTextInput || text_box_active_now();
  ControlSession& control = app.control_session;
  view.bar = control.remote_bar_rect;
  MappedInput mapped =
      map_frame_input(context.frame_input(), view,
                      {control.last_pointer, control.last_modifiers, std::move(control.held_down), control.held_here});
  control.last_pointer = mapped.forwarded.last_pointer;
  control.last_modifiers = mapped.forwarded.last_modifiers;
  control.held_down = std::move(mapped.forwarded.held_down);
  control.held_here = mapped.forwarded.held_here;
  for (const net::InputEvent& event : mapped.events)
    net::send_net_command(app.net_commands, {net::NetCommand::Input{event}});
}

}  // namespace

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
  if (!app.control_session.remote_texture) {
    paint_ground(panel, std::nullopt);
    waiting_for_screen(panel);
    // Nothing is looked at; only what the partner still holds down is let go.
    forward_input(app, context, {});
    return;
  }
  ScreenRect picture = picture_rect(panel, app.picture_size);
  // One region over the whole panel, so that the toolkit's widgets elsewhere see the pointer
  // as taken here; the toolkit refuses a region of no size.
  ImGui::InvisibleButton(
      "remote-picture", ImVec2(std::max(panel.width(), 1.0f), std::max(panel.height(), 1.0f)),
      ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight | ImGuiButtonFlags_MouseButtonMiddle);
  RemoteViewGeometry view;
  view.picture = picture;
  view.panel = panel;
  // Hovered means that no other window lies over the pointer: a text box that has the
  // keyboard does not stop the pointer from being the partner's; what holds the mouse does.
  view.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  view.mouse_held_elsewhere = mouse_held_elsewhere(ImGui::GetItemID());
  view.windows_over = windows_over(ImGui::GetCurrentWindow());
  paint_ground(panel, picture);
  // Decoded pictures are opaque.
  context.add_opaque_image(*ImGui::GetWindowDrawList(), *app.control_session.remote_texture, picture.min, picture.max);
  forward_input(app, context, std::move(view));
}

}  // namespace tavro::ui
