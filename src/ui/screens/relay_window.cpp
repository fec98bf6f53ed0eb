#include "ui/screens/relay_window.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <utility>

#include "ui/decide/palette.h"
#include "ui/decide/relay_window_texts.h"
#include "ui/shell/drawable_text.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/widgets.h"

namespace tavro::ui {
namespace {

constexpr int kPasteBoxRows = 5;
constexpr float kGridColumnGap = 12.0f;
constexpr float kGridRowGap = 3.0f;

// A command that cannot be delivered (no sender, or the relay thread has ended) is dropped.
void send_relay_command(const WindowRelayHandle& handle, relay::RelayCommand command) {
  if (handle.commands) (void)handle.commands->send(std::move(command));
}

void status_row(const std::string& name, const std::string& value) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  label(name, font(TextStyle::Small), palette::kCaption);
  ImGui::TableNextColumn();
  label(value, font(TextStyle::Small), palette::kBodyText);
}

void relay_status_grid(const relay::RelayStatus& status, const std::optional<wg::WireGuardStatus>& stats) {
  StyleVars vars;
  vars.push(ImGuiStyleVar_CellPadding, ImVec2(kGridColumnGap / 2, kGridRowGap / 2));
  if (!ImGui::BeginTable("relay", 2, ImGuiTableFlags_SizingFixedFit)) return;
  EndScope end(ImGui::EndTable);
  // The cells fit their text: wrapping there would break every value into letters.
  TextWrapScope no_wrap(-1.0f);
  for (const auto& [name, value] :
       relay_grid_rows(status.partner_id, status.imported, stats, std::chrono::steady_clock::now())) {
    status_row(name, value);
  }
}

void relay_action_buttons(const relay::RelayStatus& status, const WindowRelayHandle& handle) {
  if (ImGui::Button(std::string(relay_first_button(status)).c_str()))
    send_relay_command(handle, {relay::RelayCommand::Join{}});
  ImGui::SameLine();
  if (ImGui::Button("Check the relay server")) send_relay_command(handle, {relay::RelayCommand::CheckServer{}});
}

void wg_quick_import_box(const WindowRelayHandle& handle, std::string& wg_quick_input) {
  label(kImportHint, font(TextStyle::Small), palette::kCaption);
  {
    TextBoxFrame frame;
    FontScope mono(font(TextStyle::Monospace));
    float height = ImGui::GetTextLineHeight() * kPasteBoxRows + ImGui::GetStyle().FramePadding.y * 2;
    ImGui::InputTextMultiline("##wg-quick", &wg_quick_input, ImVec2(-FLT_MIN, height));
  }
  DisabledScope disabled(!import_enabled(wg_quick_input));
  if (ImGui::Button("Import")) {
    send_relay_command(handle, {relay::RelayCommand::Import{std::exchange(wg_quick_input, {})}});
  }
}

void reset_relay_confirm(const WindowRelayHandle& handle, bool& reset_confirm) {
  {
    StyleColours white(ImGuiCol_Text, palette::kWhite);
    if (tint_button("Yes, reset", palette::kRed, ImVec2(0, 0), ImGui::GetStyle().FrameRounding)) {
      send_relay_command(handle, {relay::RelayCommand::Reset{}});
      reset_confirm = false;
    }
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) reset_confirm = false;
}

// The height the body took at the last frame, kept with the window, so the scroll area is
// no higher than the body.
ImGuiID body_height_id() { return ImGui::GetID("body-height"); }

}  // namespace

void dot_status_line(std::string_view text, std::uint32_t dot_colour) {
  float row_height = ImGui::GetTextLineHeight();
  status_dot(dot_colour, row_height);
  ImGui::SameLine();
  TextWrapScope wrap;
  label(drawable_outside_text(text), font(FontFace::Strong, text_style_font(TextStyle::Body).size), palette::kBodyText);
}

void relay_window_body(const relay::RelayStatus& status, const std::optional<wg::WireGuardStatus>& stats,
                       const WindowRelayHandle& relay_handle, std::string& wg_quick_input, bool& reset_confirm) {
  TextWrapScope wrap;
  label(kRelayIntro, palette::kCaption);
  space(6);
  ColouredText line = relay_state_line(status.state);
  dot_status_line(line.text, line.colour);
  if (status.notice) label(drawable_outside_text(*status.notice), font(TextStyle::Small), palette::kCaption);
  space(4);
  relay_status_grid(status, stats);
  space(6);
  relay_action_buttons(status, relay_handle);
  if (!status.partner_id) {
    space(4);
    if (ImGui::CollapsingHeader(std::string(kImportSection).c_str())) wg_quick_import_box(relay_handle, wg_quick_input);
  } else {
    space(4);
    if (!reset_confirm) {
      if (ImGui::Button("Reset this PC's relay identity…")) reset_confirm = true;
    } else {
      label(kResetWarning, font(TextStyle::Small), palette::kRed);
      reset_relay_confirm(relay_handle, reset_confirm);
    }
  }
  space(6);
  ImGui::Separator();
  label("Good to know", font(FontFace::Strong, text_style_font(TextStyle::Body).size), palette::kHeading);
  for (std::string_view bullet : kRelayGoodToKnow) label(bullet, font(TextStyle::Small), palette::kCaption);
}

void relay_window(App& app, GuiContext& context) {
  if (!app.relay_window_open) return;
  context.request_repaint_after(kRelayWindowRepaint);
  relay::RelayStatus status = relay::relay_status_snapshot(app.relay_handle.status);
  std::optional<wg::WireGuardStatus> stats = relay::tunnel_stats_snapshot(status);

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowSize(ImVec2(kRelayWindowWidth, 0), ImGuiCond_Always);
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + 30), ImGuiCond_Appearing,
                          ImVec2(0.5f, 0.0f));
  bool open = true;
  if (ImGui::Begin(std::string(kRelayWindowTitle).c_str(), &open,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings)) {
    ImGuiStorage* storage = ImGui::GetStateStorage();
    ImGuiID height_id = body_height_id();
    float height = std::min(storage->GetFloat(height_id, kRelayWindowBodyHeight), kRelayWindowBodyHeight);
    float body_height = height;
    if (ImGui::BeginChild("relay-body", ImVec2(0, height))) {
      relay_window_body(status, stats, app.relay_handle, app.wg_quick_input, app.reset_confirm);
      body_height = ImGui::GetCursorPosY();
    }
    ImGui::EndChild();
    // The body fits its content of the frame before: a change shows at once, not a second later.
    if (body_height != storage->GetFloat(height_id, kRelayWindowBodyHeight)) context.request_repaint();
    storage->SetFloat(height_id, body_height);
  }
  ImGui::End();
  if (!open) {
    app.relay_window_open = false;
    app.reset_confirm = false;
  }
}

}  // namespace tavro::ui
