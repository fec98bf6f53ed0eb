#include "ui/screens/app.h"

#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "base/log.h"
#include "base/ready_file.h"
#include "base/thread.h"
#include "crypto/bytes.h"
#include "helper/agent_client.h"
#include "helper/auto_setup.h"
#include "identity/data_dir.h"
#include "identity/identity.h"
#include "identity/password.h"
#include "net/session_thread.h"
#include "net/udp_socket.h"
#include "os/environment.h"
#include "os/files.h"
#include "os/user_file_rights.h"
#include "relay/constants.h"
#include "relay/relay_client.h"
#include "ui/decide/app_layout.h"
#include "ui/decide/screenshot_sample.h"
#include "ui/decide/window_spots.h"
#include "ui/screens/about_windows.h"
#include "ui/screens/admin_screens_window.h"
#include "ui/screens/being_controlled.h"
#include "ui/screens/chat_panel.h"
#include "ui/screens/header.h"
#include "ui/screens/home_screen.h"
#include "ui/screens/menus.h"
#include "ui/screens/partner_picture.h"
#include "ui/screens/relay_window.h"
#include "ui/screens/remote_view.h"
#include "ui/screens/session_bars.h"
#include "ui/screens/status_bar.h"
#include "ui/widgets/panels.h"
#include "ui/widgets/theme.h"

namespace tavro::ui {
namespace {

constexpr std::uint32_t kRemoteBarBorder = 0x2F4A6E;

// Tells the supervisor that the window has shown; a failure is ignored. The file is in the
// user's temporary folder, so only where the user may write (their TMPDIR may name /etc/sudoers.d).
void signal_window_showing() {
  if (auto ready_file = os::env_var(kReadyFileVariable)) {
    os::UserFileRights rights(os::invoking_user_owner());
    (void)os::write_new_file_in_shared_folder(*ready_file, crypto::as_bytes("ok"));
  }
  log_line("window is showing");
}

struct SessionCopy {
  std::string partner_text;
  SessionCounters counters;
  std::optional<net::SocketAddress> partner_addr;
};

SessionCopy copy_session(const net::SessionShared& session) {
  return session->with([](const net::SessionState& state) {
    return SessionCopy{partner_id_text(state.partner_id),
                       {state.connected_since, state.bytes_received, state.bytes_sent, state.chat_received},
                       state.partner_addr};
  });
}

void draw_controlling(App& app, GuiContext& context, PanelArea& area) {
  SessionCopy copy = copy_session(app.session);
  {
    auto bar = begin_floating_area("remote_bar", {});
    ContentFrame frame(
        {palette::kHeading, kRemoteBarBorder, ImVec2(kBarMarginX, 6), 9.0f, ImDrawFlags_RoundCornersBottom});
    remote_bar_row({copy.partner_text, copy.counters}, app.net_commands, app.chat_open, app.control_session.bar_hidden,
                   app.full_screen, context);
    app.control_session.remote_bar_rect = frame.finish();
  }
  context.request_repaint_after(*layout_repaint_interval(Layout::Controlling));
  if (app.chat_open) chat_side_panel(area, app, context);
  take_partner_picture(app, context);
  // The view paints its own ground, only where the picture does not lie.
  auto remote = central_panel(area, "remote", {std::nullopt, std::nullopt, {0, 0}});
  remote_view(app, context);
}

void draw_controlled(App& app, GuiContext& context, PanelArea& area) {
  SessionCopy copy = copy_session(app.session);
  SessionBarItems items{session_bar_title(copy.partner_text), relay_suffix(copy.partner_addr), copy.counters};
  {
    SessionBarLayout laid_out = session_bar_layout(items, area.max.x - area.min.x);
    auto bar = top_panel(area, "session_bar", session_bar_height(laid_out.layout),
                         {rgb(palette::kHeading), std::nullopt, {kBarMarginX, 7}});
    session_bar_traffic(laid_out, app.net_commands);
  }
  context.request_repaint_after(*layout_repaint_interval(Layout::Controlled));
  chat_side_panel(area, app, context);
  auto screen = central_panel(area, "controlled", {rgb(palette::kPanel), std::nullopt, {18, 18}});
  being_controlled_screen(copy.partner_text, app.net_commands, app.session);
}

void draw_home(App& app, GuiContext& context, PanelArea& area, const net::SessionStatus& status) {
  {
    auto header = top_panel(area, "header", kHeaderHeight, {});
    header_panel_body(context);
  }
  relay::RelayStatus relay = relay::relay_status_snapshot(app.relay_handle.status);
  // The home layout is drawn for exactly the statuses that have a status line.
  ColouredText line = status_line(status).value_or(ColouredText{});
  {
    auto bar =
        bottom_panel(area, "status", status_bar_row_height(), {rgb(palette::kWhite), rgb(palette::kBorder), {12, 6}});
    status_bar_body(line, relay, app.relay_window_open);
  }
  bool connecting = status.is<net::SessionStatus::Searching>() || status.is<net::SessionStatus::Handshaking>();
  auto home = central_panel(area, "home", {rgb(palette::kPanel), std::nullopt, {14, 14}});
  two_column_layout(app, context, connecting);
}

// The centre of the named window's top edge while it shows (it showed in the frame before).
std::optional<float> shown_centre_x(const char* title) {
  ImGuiWindow* window = title == nullptr ? nullptr : ImGui::FindWindowByName(title);
  if (window == nullptr || !window->WasActive) return std::nullopt;
  return window->Pos.x + window->Size.x / 2;
}

class [[nodiscard]] WindowScope {
 public:
  // Opens at the top centre; beside it while the window named other shows there.
  WindowScope(const char* title, float width, bool& open, const char* other = nullptr) {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    // Only the width is fixed: a height of 0 fits the content.
    ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_Always);
    float centre_x = opening_centre_x(viewport->Pos.x, viewport->Size.x, width, shown_centre_x(other));
    ImGui::SetNextWindowPos(ImVec2(centre_x, viewport->Pos.y + 40), ImGuiCond_Appearing, ImVec2(0.5f, 0.0f));
    shown_ = ImGui::Begin(title, &open,
                          ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings);
    // Moved up where it would reach below the window, so its last lines stay in view.
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    float top = top_within(window->Pos.y, window->Size.y, viewport->Pos.y, viewport->Pos.y + viewport->Size.y);
    if (top != window->Pos.y) ImGui::SetWindowPos(ImVec2(window->Pos.x, top));
  }
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;
  ~WindowScope() { ImGui::End(); }
  bool shown() const { return shown_; }

 private:
  bool shown_;
};

// A window fits its height to the content of the frame before; when the content's height
// has changed, the next frame follows at once, so nothing stays cut off until a later one.
void follow_content_height(GuiContext& context) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  ImGuiID id = ImGui::GetID("content-height");
  float height = ImGui::GetCursorPosY();
  if (storage->GetFloat(id, -1.0f) == height) return;
  storage->SetFloat(id, height);
  context.request_repaint();
}

void draw_windows(App& app, GuiContext& context) {
  if (app.about_open) {
    WindowScope window(kAboutTitle, kAboutWidth, app.about_open, kGuideTitle);
    if (window.shown()) about_window_body(context);
  }
  if (app.guide_open) {
    WindowScope window(kGuideTitle, kGuideWidth, app.guide_open, kAboutTitle);
    if (window.shown()) quick_start_guide_body();
  }
  relay_window(app, context);
  if (app.admin_window_open) {
    // Asked anew every frame, so a change made outside the program shows within a second.
    helper::HelperState state = helper::helper_service_state();
    helper::HelperStatus status = app.helper_status->snapshot();
    {
      WindowScope window(kAdminWindowTitle, kAdminWindowWidth, app.admin_window_open);
      if (window.shown()) {
        admin_screens_window_body(status.message, state, status.busy, helper::agent_refused(), app);
        follow_content_height(context);
      }
    }
    context.request_repaint_after(kAdminWindowRepaint);
  }
}

}  // namespace

void App::update(GuiContext& context) { app_update(*this, context); }

std::string drawing_with_text(const AdapterDescription& adapter) {
  return "drawing with " + adapter.name + " (" + adapter.api + ", " +
         std::string(device_type_short_name(adapter.device_type)) + ")";
}

std::unique_ptr<Application> app_new(GuiContext& context, std::optional<std::string> screenshot_path) {
  apply_theme();
  if (auto adapter = context.adapter()) log_line(drawing_with_text(*adapter));
  bool screenshot_mode = screenshot_path.has_value();
  identity::Identity identity = identity::load_or_create_identity(!screenshot_mode);
  std::string password = identity::new_password();

  auto app = std::make_unique<App>();
  ScreenshotView view = ScreenshotView::Home;
  if (!screenshot_mode) {
    relay::RelayHandle relay =
        relay::start_relay(identity::data_dir(), std::string(relay::kRelayServiceUrl), context.repaint_callback(),
                           relay::system_relay_environment(net::local_ipv4));
    app->relay_handle = {std::move(relay.commands), std::move(relay.status)};
    auto [sender, session] =
        net::spawn_tunnel_thread(identity, password, std::move(relay.link), context.repaint_callback());
    app->net_commands = std::move(sender);
    app->session = std::move(session);
  } else {
    auto [no_sender, session] = net::new_screenshot_session_shared(password);
    app->net_commands = std::move(no_sender);
    app->session = std::move(session);
    view = screenshot_view(os::env_var(kShowVariable));
    if (shows_sample_session(view)) {
      app->session->with([](net::SessionState& state) { write_sample_session(state, Instant::clock::now()); });
    }
    app->screenshot = ScreenshotState{*screenshot_path};
  }
  app->helper_status = helper::make_helper_status();
  if (!screenshot_mode) {
    auto started = spawn_detached_thread("", [status = app->helper_status] { helper::helper_setup_thread(status); });
    // Out of the window's run, which reports it and ends the window.
    if (!started) throw std::system_error(started.error());
  }
  app->local_id = identity::keypair_id(identity);
  app->control_session.bar_hidden = view == ScreenshotView::SessionHidden;
  app->about_open = view == ScreenshotView::About;
  app->guide_open = view == ScreenshotView::Guide;
  return app;
}

void react_to_status(App& app, GuiContext& context, const net::SessionStatus& now) {
  StatusChange change = status_change(app.last_status, now);
  if (!change.changed) return;
  if (change.entered_controlling) {
    context.set_inner_size(kControllingSize.width, kControllingSize.height);
    app.chat_open = false;
  } else if (change.left_controlling) {
    if (app.full_screen) {
      app.full_screen = false;
      context.set_full_screen(false);
    }
    context.set_inner_size(kHomeSize.width, kHomeSize.height);
    if (app.control_session.remote_texture) context.release_texture(*app.control_session.remote_texture);
    app.control_session = {};
  }
  app.last_status = now;
}

void app_update(App& app, GuiContext& context) {
  if (++app.frame_count == kWindowShowingFrame) signal_window_showing();
  if (app.screenshot) run_screenshot_steps(*app.screenshot, app.frame_count, context);

  // What the window is, not what it was asked to be: a request may not be followed.
  app.full_screen = context.window_full_screen();
  net::SessionStatus status = app.session->with([](const net::SessionState& state) { return state.status; });
  react_to_status(app, context, status);

  Layout layout = layout_for(status);
  PanelArea area;
  if (layout != Layout::Controlling) {
    // The menu bar fills the strip: its items with their 3-point margins above and below.
    auto menu = top_panel(area, "menu", ImGui::GetFontSize(), {rgb(palette::kWhite), std::nullopt, {8, 3}, true});
    menu_panel_body(app, context);
  }
  switch (layout) {
    case Layout::Controlling: draw_controlling(app, context, area); break;
    case Layout::Controlled: draw_controlled(app, context, area); break;
    case Layout::Home: draw_home(app, context, area, status); break;
  }
  draw_windows(app, context);
}

}  // namespace tavro::ui
