#pragma once
// The application state kept between frames and its per-frame update.
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "helper/action_status.h"
#include "identity/id.h"
#include "net/session_shared.h"
#include "relay/relay_command.h"
#include "relay/relay_status.h"
#include "ui/decide/input_mapping.h"
#include "ui/screens/chat_panel.h"
#include "ui/shell/screenshot_mode.h"
#include "ui/shell/window_shell.h"
#include "ui/widgets/content_frame.h"

namespace tavro::ui {

inline constexpr std::uint64_t kWindowShowingFrame = 5;

// What the window keeps of the relay client: its command sender and its published state.
struct WindowRelayHandle {
  std::optional<relay::RelayCommandSender> commands;
  relay::SharedRelayStatus status = relay::make_relay_status();
};

// What one session of controlling the partner keeps in the window; the next one starts afresh.
struct ControlSession {
  std::optional<ImTextureID> remote_texture;  // "remote": the partner's picture
  std::optional<ScreenRect> remote_bar_rect;
  bool bar_hidden = false;
  std::optional<ImVec2> last_pointer;
  // The modifier keys as the remote view last made them known to the partner.
  ModifierState last_modifiers;
  // The keys and buttons the partner was sent as pressed and not yet released.
  HeldDown held_down;
  // The buttons pressed on TAVRO's own things and not yet released.
  ButtonsHeldHere held_here{};
  // A picture the drawing layer could not take is logged once a session.
  bool texture_failure_logged = false;
};

// Touched only on the GUI thread.
struct App final : Application {
  void update(GuiContext& context) override;

  ControlSession control_session;
  std::optional<net::NetCommandSender> net_commands;
  net::SessionShared session = net::make_session_shared("");
  WindowRelayHandle relay_handle;
  net::SessionStatus last_status;
  std::string wg_quick_input;
  std::string partner_id_input;
  std::string partner_password_input;
  std::string chat_input;
  // Present in screenshot mode: the path, and whether the picture was asked for and saved.
  std::optional<ScreenshotState> screenshot;
  helper::SharedHelperStatus helper_status = helper::make_helper_status();
  std::uint64_t last_frame_seq = 0;
  ImVec2 picture_size{0, 0};
  std::uint64_t frame_count = 0;
  identity::Id local_id = 0;
  bool relay_window_open = false;
  bool admin_window_open = false;
  bool reset_confirm = false;
  bool chat_open = false;
  // The chat panel's width as the user dragged it.
  float chat_panel_width = kChatPanelWidth;
  bool full_screen = false;
  bool about_open = false;
  bool guide_open = false;
};

// The application creator: theme, the adapter's log line, identity and first password, the
// session thread outside screenshot mode, the sample content in it.
std::unique_ptr<Application> app_new(GuiContext& context, std::optional<std::string> screenshot_path);
void app_update(App& app, GuiContext& context);

// Step 3 of a frame: the window's reaction when the session status differs from the last.
void react_to_status(App& app, GuiContext& context, const net::SessionStatus& now);

// "drawing with {adapter} ({api}, {device type})".
std::string drawing_with_text(const AdapterDescription& adapter);

}  // namespace tavro::ui
