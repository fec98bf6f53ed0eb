// Whole frames of the application on Dear ImGui without a display: which panels each session
// status draws, what a status change asks of the window, the partner picture's texture, the
// ready file, and the screenshot mode's start.
#include "ui/screens/app.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <vector>

#include "base/channel.h"
#include "base/ready_file.h"
#include "support/manual_clock.h"
#include "support/scoped_env.h"
#include "support/session_status_printer.h"
#include "support/temp_dir.h"
#include "ui/decide/palette.h"
#include "ui/decide/screenshot_sample.h"
#include "ui/screens/admin_screens_window.h"
#include "ui/screens/partner_picture.h"
#include "ui/shell/fonts.h"
#include "ui/shell/no_drawing_layer.h"
#include "ui/widgets/panels.h"
#include "ui/widgets/theme.h"

namespace tavro::ui {
namespace {

using S = net::SessionStatus;

const std::vector<std::string> kPanels = {"menu",   "header", "status",      "home",      "remote_bar",
                                          "remote", "chat",   "session_bar", "controlled"};

class Frames : public ::testing::Test {
 protected:
  Frames() {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    load_fonts();
    apply_theme();
    ImGui::GetIO().DisplaySize = ImVec2(720, 460);
    env.set("TMPDIR", scratch.path().string()).set("HOME", scratch.path().string()).unset("APPDATA");
    env.unset(kReadyFileVariable).unset(kShowVariable);
  }
  ~Frames() override { ImGui::DestroyContext(); }

  void frame(App& app) {
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    context.forget_repaint_requests();
    context.begin_frame(std::move(input), window_full_screen);
    input = {};
    ImGui::NewFrame();
    app_update(app, context);
    ImGui::Render();
  }

  static std::set<std::string> drawn_panels() {
    std::set<std::string> drawn;
    for (const std::string& name : kPanels) {
      ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
      if (window != nullptr && window->Active) drawn.insert(name);
    }
    return drawn;
  }

  static void set_status(App& app, S status) {
    app.session->with([&](net::SessionState& state) { state.status = std::move(status); });
  }

  testing::TempDir scratch;
  testing::ScopedEnv env;
  NoDrawingLayer layer{8192};
  // What the shell hands the next frame.
  FrameInput input;
  bool window_full_screen = false;
  // Repaint requests are timed by a clock that stands still while a frame is checked.
  testing::ManualClock clock;
  GuiContext context{layer, std::make_shared<WakeUp>(0), [this] { return clock.now(); }};
};

TEST_F(Frames, EachStatusDrawsItsLayoutAndAsksForItsSizeAndCadence) {
  using Panels = std::set<std::string>;
  const Panels home = {"menu", "header", "status", "home"};
  struct Case {
    S status;
    Panels panels;
    std::optional<ImVec2> size;
    bool deadline;
  };
  const std::vector<Case> cases = {
      {{S::Idle{}}, home, std::nullopt, false},
      {{S::Idle{"Disconnected"}}, home, std::nullopt, false},
      {{S::Failed{"Wrong password"}}, home, std::nullopt, false},
      // The spinner turns while connecting.
      {{S::Searching{}}, home, std::nullopt, true},
      {{S::Handshaking{}}, home, std::nullopt, true},
      {{S::Controlling{}}, {"remote_bar", "remote"}, ImVec2(1200, 780), true},
      {{S::Controlled{}}, {"menu", "session_bar", "chat", "controlled"}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    App app;
    set_status(app, c.status);
    frame(app);
    SCOPED_TRACE(c.status.state.index());
    EXPECT_EQ(drawn_panels(), c.panels);
    EXPECT_EQ(app.last_status, c.status);
    WindowCommands commands = context.take_commands();
    ASSERT_EQ(commands.inner_size.has_value(), c.size.has_value());
    if (c.size) {
      EXPECT_EQ(commands.inner_size->x, c.size->x);
      EXPECT_EQ(commands.inner_size->y, c.size->y);
    }
    EXPECT_FALSE(commands.full_screen.has_value());
    ASSERT_EQ(context.next_frame_at().has_value(), c.deadline);
    if (c.deadline) {
      EXPECT_LE(*context.next_frame_at(), clock.now() + std::chrono::milliseconds(500));
    }
  }
}

TEST_F(Frames, TheAdminWindowShowsWhileOpenAndAsksForAFrameEverySecond) {
  env.set("TAVRO_SYSTEM_FOLDER", (scratch.path() / "system").string());
  App app;
  frame(app);
  ImGuiWindow* window = ImGui::FindWindowByName("Admin screens (UAC)");
  EXPECT_TRUE(window == nullptr || !window->Active);
  EXPECT_FALSE(context.next_frame_at().has_value());

  app.admin_window_open = true;
  frame(app);
  window = ImGui::FindWindowByName("Admin screens (UAC)");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->Active);
  EXPECT_EQ(window->Size.x, 480.0f);
  ASSERT_TRUE(context.next_frame_at().has_value());
  EXPECT_LE(*context.next_frame_at(), clock.now() + std::chrono::seconds(1));
  // Drawing it leaves the action status alone.
  helper::HelperStatus status = app.helper_status->snapshot();
  EXPECT_FALSE(status.busy);
  EXPECT_EQ(status.message, "");

  // The window fits the content of the frame before: a taller content asks for the next
  // frame at once, an unchanged one waits for the second.
  frame(app);
  ASSERT_TRUE(context.next_frame_at().has_value());
  EXPECT_GT(*context.next_frame_at(), clock.now() + std::chrono::milliseconds(500));
  app.helper_status->with([](helper::HelperStatus& value) { value = {.busy = true, .message = {}}; });
  frame(app);
  ASSERT_TRUE(context.next_frame_at().has_value());
  EXPECT_LE(*context.next_frame_at(), clock.now());
  float fitted = window->Size.y;
  frame(app);
  EXPECT_GT(window->Size.y, fitted);
}

TEST_F(Frames, TheRelayWindowFollowsItsContentAtOnceAndOtherwiseEverySecond) {
  App app;
  app.relay_window_open = true;
  // The window fits its height to the body, the body to its content, each a frame later.
  for (int i = 0; i < 4; ++i) frame(app);
  ImGuiWindow* window = ImGui::FindWindowByName("Internet relay");
  ASSERT_NE(window, nullptr);
  float fitted = window->Size.y;
  ASSERT_TRUE(context.next_frame_at().has_value());
  EXPECT_GT(*context.next_frame_at(), clock.now() + std::chrono::milliseconds(500));
  // A state text long enough to wrap: its second line would stay hidden below the body's
  // bottom until the next second's frame.
  app.relay_handle.status->with([](relay::RelayStatus& status) {
    status.state.state = relay::RelayState::Retrying{
        "Can't reach the relay server (Could not resolve host: relay.tavro.invalid). Trying again in 4 s."};
  });
  frame(app);
  ASSERT_TRUE(context.next_frame_at().has_value());
  EXPECT_LE(*context.next_frame_at(), clock.now());
  frame(app);
  frame(app);
  EXPECT_GT(window->Size.y, fitted);
}

// How far down the admin screens window's content reaches for these inputs.
float admin_body_height(App& app, helper::HelperState state, bool busy, const std::string& message, bool refused) {
  ImGui::GetIO().DeltaTime = 1.0f / 60;
  ImGui::NewFrame();
  ImGui::SetNextWindowSize(ImVec2(480, 0));
  ImGui::Begin("admin-body");
  admin_screens_window_body(message, state, busy, refused, app);
  float height = ImGui::GetCursorPosY();
  ImGui::End();
  ImGui::Render();
  return height;
}

TEST_F(Frames, TheVersionWarningAndTheOutcomeEachTakeALineBelowTheButtons) {
  using helper::HelperState;
  App app;
  float running = admin_body_height(app, HelperState::Running, false, "", false);
  float line = admin_body_height(app, HelperState::Running, false, "The helper is removed.", false) - running;
  EXPECT_GT(line, 0.0f);
  // Refused by the agent of a running helper: the warning; of a stopped one: nothing.
  EXPECT_FLOAT_EQ(admin_body_height(app, HelperState::Running, false, "", true), running + line);
  EXPECT_FLOAT_EQ(admin_body_height(app, HelperState::Installed, false, "", true), running);
  // While busy the wait shows in place of the message.
  EXPECT_FLOAT_EQ(admin_body_height(app, HelperState::Running, true, "The helper is removed.", false), running + line);
  EXPECT_FLOAT_EQ(admin_body_height(app, HelperState::Running, true, "", true), running + 2 * line);
}

TEST_F(Frames, APanelsFrameStyleHoldsForItsOwnFrameOnlyNotForWhatIsInside) {
  const ImGuiStyle theme = ImGui::GetStyle();
  const std::vector<PanelFrame> frames = {
      {rgb(palette::kWhite), std::nullopt, {8, 3}, true},      // the menu bar
      {rgb(palette::kWhite), rgb(palette::kBorder), {12, 6}},  // the status bar
      {rgb(palette::kPanel), std::nullopt, {14, 14}},          // the home screen
      {},                                                      // the header
  };
  for (const PanelFrame& panel : frames) {
    SCOPED_TRACE(panel.margin.x);
    ImGui::NewFrame();
    ImGuiWindow* window = nullptr;
    ImGuiStyle inside;
    {
      PanelArea area;
      auto scope = top_panel(area, "probe", 20, panel);
      window = ImGui::GetCurrentWindow();
      inside = ImGui::GetStyle();
    }
    ImGui::Render();
    // The panel's own frame.
    EXPECT_EQ(window->WindowPadding.x, panel.margin.x);
    EXPECT_EQ(window->WindowPadding.y, panel.margin.y);
    EXPECT_EQ(window->WindowBorderSize, panel.border ? 1.0f : 0.0f);
    const ImVector<ImDrawVert>& painted = window->DrawList->VtxBuffer;
    auto painted_in = [&](ImU32 colour) {
      return std::any_of(painted.begin(), painted.end(), [&](const ImDrawVert& v) { return v.col == colour; });
    };
    if (panel.fill) {
      EXPECT_TRUE(painted_in(*panel.fill));
    }
    if (panel.border) {
      EXPECT_TRUE(painted_in(*panel.border));
    }
    // Buttons, boxes, menus and tooltips inside have the theme's: its 1-point #D5DDE8 border.
    for (ImGuiCol item : {ImGuiCol_Border, ImGuiCol_WindowBg, ImGuiCol_MenuBarBg}) {
      EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(inside.Colors[item]), ImGui::ColorConvertFloat4ToU32(theme.Colors[item]))
          << item;
    }
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(inside.Colors[ImGuiCol_Border]), rgb(palette::kBorder));
    EXPECT_EQ(inside.FrameBorderSize, 1.0f);
    EXPECT_EQ(inside.WindowPadding.x, theme.WindowPadding.x);
    EXPECT_EQ(inside.WindowPadding.y, theme.WindowPadding.y);
    EXPECT_EQ(inside.WindowBorderSize, theme.WindowBorderSize);
    EXPECT_EQ(inside.FramePadding.y, theme.FramePadding.y);
  }
}

// The title of the window beneath shows left of the one above it.
void expect_title_shows_beside(ImGuiWindow* beneath, ImGuiWindow* above) {
  float title_end = beneath->Pos.x + ImGui::GetStyle().FramePadding.x + ImGui::CalcTextSize(beneath->Name).x;
  EXPECT_LE(title_end, above->Pos.x) << beneath->Name << " under " << above->Name;
  EXPECT_LE(above->Pos.x + above->Size.x, ImGui::GetIO().DisplaySize.x) << above->Name;
}

TEST_F(Frames, TheAboutWindowAndTheGuideOpenApartNeitherHidingTheOthersTitle) {
  App app;
  auto about = [] { return ImGui::FindWindowByName("About TAVRO"); };
  auto guide = [] { return ImGui::FindWindowByName("Quick start guide"); };
  for (bool about_first : {true, false}) {
    SCOPED_TRACE(about_first);
    bool& first = about_first ? app.about_open : app.guide_open;
    bool& second = about_first ? app.guide_open : app.about_open;
    auto first_window = about_first ? about : guide;
    auto second_window = about_first ? guide : about;
    first = true;
    frame(app);
    second = true;
    frame(app);
    frame(app);
    ASSERT_TRUE(about()->Active && guide()->Active);
    expect_title_shows_beside(first_window(), second_window());
    // Closed and opened again while the second shows beside, the first takes the centre again,
    // where it leaves the second's close button in sight.
    first = false;
    frame(app);
    first = true;
    frame(app);
    frame(app);
    ImGuiWindow* beneath = second_window();
    ImGuiWindow* above = first_window();
    EXPECT_GE(beneath->Pos.x + beneath->Size.x - (above->Pos.x + above->Size.x), beneath->TitleBarHeight());
    app.about_open = app.guide_open = false;
    frame(app);
  }
}

TEST_F(Frames, WhileControllingTheChatPanelShowsOnlyWhenOpened) {
  App app;
  app.chat_open = true;
  set_status(app, {S::Controlling{}});
  frame(app);
  EXPECT_FALSE(app.chat_open);  // closed as the session begins
  EXPECT_EQ(drawn_panels().count("chat"), 0u);
  app.chat_open = true;
  frame(app);
  EXPECT_EQ(drawn_panels().count("chat"), 1u);
  // The bar sits at the top centre once it has been measured.
  ASSERT_TRUE(app.control_session.remote_bar_rect.has_value());
  EXPECT_EQ(app.control_session.remote_bar_rect->min.y, 0.0f);
  EXPECT_NEAR((app.control_session.remote_bar_rect->min.x + app.control_session.remote_bar_rect->max.x) / 2, 360.0f,
              1.0f);
  // The menu panel returns as soon as the status changes.
  set_status(app, {S::Idle{"Disconnected"}});
  frame(app);
  EXPECT_EQ(drawn_panels().count("menu"), 1u);
}

// The longest a bar's texts get in a session of some hours: 125:00 elapsed, "1024.0 MB" and
// "1024 KB", and unread messages on the chat button.
void write_long_session(net::SessionState& state, std::optional<net::SocketAddress> partner_addr) {
  state.partner_id = 123456789;
  state.partner_addr = partner_addr;
  state.connected_since = Instant::clock::now() - std::chrono::seconds(7500);
  state.bytes_received = 1073741823;
  state.bytes_sent = 1048575;
  state.chat_received = 12;
}

TEST_F(Frames, BothBarsKeepEveryTextAndButtonInsideTheWindowDownToItsLeastWidth) {
  const auto relay = net::SocketAddress::v4(net::ipv4_of(10, 10, 3, 7), 51820);
  const auto direct = net::SocketAddress::v4(net::ipv4_of(192, 168, 1, 20), 51820);
  struct Case {
    S status;
    std::optional<net::SocketAddress> partner_addr;
    ImVec2 window;
    bool two_lines;  // the bar's texts one above the other
  };
  const std::vector<Case> cases = {
      {{S::Controlled{}}, relay, ImVec2(620, 420), true},    {{S::Controlled{}}, direct, ImVec2(620, 420), true},
      {{S::Controlled{}}, relay, ImVec2(720, 460), true},    {{S::Controlled{}}, direct, ImVec2(720, 460), false},
      {{S::Controlled{}}, relay, ImVec2(1200, 780), false},  {{S::Controlling{}}, direct, ImVec2(620, 420), true},
      {{S::Controlling{}}, direct, ImVec2(720, 460), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.status.state.index() << " at " << c.window.x
                                      << (c.partner_addr == relay ? " over the relay" : ""));
    ImGui::GetIO().DisplaySize = c.window;
    App app;
    set_status(app, c.status);
    app.session->with([&](net::SessionState& state) { write_long_session(state, c.partner_addr); });
    // The remote bar takes the size its content had in the frame before.
    for (int i = 0; i < 3; ++i) frame(app);
    const char* bar_name = c.status.is<S::Controlled>() ? "session_bar" : "remote_bar";
    ImGuiWindow* bar = ImGui::FindWindowByName(bar_name);
    ASSERT_NE(bar, nullptr);
    // Everything the bar drew lies inside its window, and the bar inside TAVRO's.
    EXPECT_LE(bar->DC.CursorMaxPos.x, bar->Pos.x + bar->Size.x - bar->WindowPadding.x);
    EXPECT_LE(bar->DC.CursorMaxPos.y, bar->Pos.y + bar->Size.y - bar->WindowPadding.y);
    EXPECT_GE(bar->Pos.x, 0.0f);
    EXPECT_LE(bar->Pos.x + bar->Size.x, c.window.x);
    float one_row = ImGui::GetFrameHeight();
    float content_height = c.status.is<S::Controlled>() ? bar->Size.y - 2 * bar->WindowPadding.y
                                                        : app.control_session.remote_bar_rect->height() - 2 * 6;
    EXPECT_EQ(content_height > one_row, c.two_lines) << content_height;
  }
}

TEST_F(Frames, LeavingControllingLeavesFullScreenFirstAndResetsTheSession) {
  App app;
  set_status(app, {S::Controlling{}});
  frame(app);
  (void)context.take_commands();
  window_full_screen = true;  // as the window system reads it back
  app.control_session.bar_hidden = true;
  app.control_session.last_pointer = ImVec2(0.5f, 0.5f);
  app.control_session.last_modifiers.ctrl = true;
  app.control_session.held_down.keys = {0x41};
  app.control_session.remote_texture = reinterpret_cast<ImTextureID>(7);
  set_status(app, {S::Idle{"The partner ended the session"}});
  frame(app);
  WindowCommands commands = context.take_commands();
  ASSERT_TRUE(commands.full_screen.has_value());
  EXPECT_FALSE(*commands.full_screen);
  ASSERT_TRUE(commands.inner_size.has_value());
  EXPECT_EQ(commands.inner_size->x, 720);
  EXPECT_EQ(commands.inner_size->y, 460);
  EXPECT_EQ(layer.textures_released, 1);
  EXPECT_FALSE(app.full_screen || app.control_session.bar_hidden || app.control_session.remote_texture ||
               app.control_session.last_pointer || app.control_session.remote_bar_rect);
  EXPECT_EQ(app.control_session.last_modifiers, ModifierState{});
  EXPECT_EQ(app.control_session.held_down, HeldDown{});
}

TEST_F(Frames, OnlyLeavingControllingTouchesTheWindow) {
  App app;
  window_full_screen = true;  // as the window reads back: nothing but leaving Controlling asks to leave it
  for (S status : {S{S::Searching{}}, S{S::Failed{"Wrong password"}}, S{S::Idle{"a"}}, S{S::Idle{"b"}},
                   S{S::Controlled{}}, S{S::Idle{}}}) {
    set_status(app, status);
    frame(app);
    WindowCommands commands = context.take_commands();
    EXPECT_FALSE(commands.inner_size.has_value()) << status.state.index();
    EXPECT_FALSE(commands.full_screen.has_value()) << status.state.index();
    EXPECT_EQ(app.last_status, status);
  }
  EXPECT_TRUE(app.full_screen);
}

TEST_F(Frames, ThePartnerPictureGoesIntoOneTextureUpdatedInPlace) {
  App app;
  set_status(app, {S::Controlling{}});
  auto publish = [&](std::uint64_t seq, std::optional<net::RemoteFrame> picture) {
    app.session->with([&](net::SessionState& state) {
      state.frame_seq = seq;
      state.frame = std::move(picture);
    });
  };
  publish(1, net::RemoteFrame{std::vector<std::uint8_t>(64 * 32 * 4, 9), 64, 32});
  frame(app);
  EXPECT_EQ(layer.textures_made, 1u);
  EXPECT_EQ(app.picture_size.x, 64);
  EXPECT_EQ(app.picture_size.y, 32);
  EXPECT_FALSE(app.session->snapshot().frame.has_value());  // moved out, not copied
  frame(app);                                               // the same sequence number: nothing uploaded again
  EXPECT_EQ(layer.textures_updated, 0);
  publish(2, net::RemoteFrame{std::vector<std::uint8_t>(64 * 32 * 4, 7), 64, 32});
  frame(app);
  EXPECT_EQ(layer.textures_made, 1u);
  EXPECT_EQ(layer.textures_updated, 1);
  publish(3, std::nullopt);  // taken already: only the sequence number moves
  frame(app);
  EXPECT_EQ(app.last_frame_seq, 3u);
  EXPECT_EQ(layer.textures_updated, 1);
}

TEST_F(Frames, ThePictureIsUploadedWithoutTheSessionLockAndItsBytesGoBack) {
  App app;
  set_status(app, {S::Controlling{}});
  // The session thread, which takes the lock for every datagram, gets it during the upload.
  std::vector<std::future<void>> session_thread;
  bool lock_free_during_upload = false;
  layer.on_upload = [&] {
    session_thread.push_back(std::async(std::launch::async, [&] { app.session->with([](net::SessionState&) {}); }));
    lock_free_during_upload = session_thread.back().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  };
  std::vector<std::uint8_t> bytes(64 * 32 * 4, 9);
  const std::uint8_t* memory = bytes.data();
  app.session->with([&](net::SessionState& state) {
    state.frame_seq = 1;
    state.frame = net::RemoteFrame{std::move(bytes), 64, 32};
  });
  frame(app);
  for (auto& done : session_thread) done.wait();
  EXPECT_EQ(layer.textures_made, 1u);
  EXPECT_TRUE(lock_free_during_upload);
  // Uploaded, the picture's memory is handed back for a later picture to be decoded into.
  net::SessionState after = app.session->snapshot();
  EXPECT_EQ(after.spare_rgba.size(), 64u * 32 * 4);
  layer.on_upload = {};
  app.session->with([&](net::SessionState& state) { EXPECT_EQ(state.spare_rgba.data(), memory); });
}

TEST_F(Frames, APictureOfTheWrongByteCountIsAnInvariantFailure) {
  App app;
  set_status(app, {S::Controlling{}});
  app.session->with([](net::SessionState& state) {
    state.frame_seq = 1;
    state.frame = net::RemoteFrame{std::vector<std::uint8_t>(10), 2, 2};
  });
  CrashHook previous = set_crash_hook([](const FailureReport&) {});
  EXPECT_THROW(take_partner_picture(app, context), InvariantFailure);
  set_crash_hook(previous);
}

TEST_F(Frames, APictureTheDeviceCannotHoldClearsTheTextureAndIsLoggedOnce) {
  NoDrawingLayer small_device{16};
  GuiContext small{small_device, std::make_shared<WakeUp>(0)};
  App app;
  set_status(app, {S::Controlling{}});
  auto publish = [&](std::uint64_t seq, std::uint32_t side) {
    app.session->with([&](net::SessionState& state) {
      state.frame_seq = seq;
      state.frame = net::RemoteFrame{std::vector<std::uint8_t>(side * side * 4, 1), side, side};
    });
  };
  publish(1, 8);
  take_partner_picture(app, small);
  ASSERT_TRUE(app.control_session.remote_texture.has_value());
  publish(2, 32);
  take_partner_picture(app, small);
  EXPECT_FALSE(app.control_session.remote_texture.has_value());
  EXPECT_EQ(small_device.textures_released, 1);  // the old one goes with the failure
  publish(3, 64);
  take_partner_picture(app, small);
  std::string log = testing::read_text(scratch / "TAVRO-log.txt");
  const std::string line = "could not show the partner's picture: a texture of 32 by 32 pixels";
  EXPECT_NE(log.find(line), std::string::npos);
  EXPECT_EQ(log.find("could not show"), log.rfind("could not show"));
  // A picture it can hold shows again.
  publish(4, 8);
  take_partner_picture(app, small);
  EXPECT_TRUE(app.control_session.remote_texture.has_value());
}

// The frames' recorded input reaches the session thread as Input commands, once a picture shows.
TEST_F(Frames, TheRemoteViewSendsTheFramesInputOnceAPictureShows) {
  App app;
  auto [sender, receiver] = make_channel<net::NetCommand>();
  app.net_commands = std::move(sender);
  set_status(app, {S::Controlling{}});
  auto sent = [&receiver] {
    std::vector<net::InputEvent> events;
    for (auto next = receiver.try_recv(); std::holds_alternative<net::NetCommand>(next); next = receiver.try_recv()) {
      events.push_back(std::get<net::NetCommand::Input>(std::get<net::NetCommand>(next).command).event);
    }
    return events;
  };
  ImGui::GetIO().MousePos = ImVec2(360, 230);
  input.events = {{FrameEvent::Key{SDLK_a, true, false, {}}}, {FrameEvent::PointerMoved{ImVec2(360, 230)}}};
  frame(app);
  EXPECT_TRUE(sent().empty());  // waiting for the partner's screen
  // A 64 by 32 picture in the 720 by 460 window: 720 by 360, 50 points from the top.
  app.session->with([](net::SessionState& state) {
    state.frame_seq = 1;
    state.frame = net::RemoteFrame{std::vector<std::uint8_t>(64 * 32 * 4, 9), 64, 32};
  });
  input.events = {{FrameEvent::PointerMoved{ImVec2(360, 230)}}, {FrameEvent::Key{SDLK_b, true, false, {}}}};
  frame(app);
  std::vector<net::InputEvent> events = sent();
  ASSERT_EQ(events.size(), 2u);
  auto move = std::get<net::InputEvent::PointerMove>(events[0].action);
  EXPECT_NEAR(move.x, 0.5f, 1e-4);
  EXPECT_NEAR(move.y, 0.5f, 1e-4);
  EXPECT_EQ(events[1], (net::InputEvent{net::InputEvent::Key{0x42, true}}));
  // The session ends with B down: the App forgets it (the partner releases it itself).
  set_status(app, {S::Idle{}});
  frame(app);
  EXPECT_EQ(app.control_session.held_down, HeldDown{});
}

// A controlling App of 1200 by 780 with a 64 by 32 picture (1200 by 600, 90 points down) and
// the commands it sends to the session thread.
class ControllingFrames : public Frames {
 protected:
  ControllingFrames() {
    ImGui::GetIO().DisplaySize = ImVec2(1200, 780);
    auto [sender, commands] = make_channel<net::NetCommand>();
    app.net_commands = std::move(sender);
    receiver.emplace(std::move(commands));
    set_status(app, {S::Controlling{}});
    frame(app);
  }

  void show_picture() {
    app.session->with([](net::SessionState& state) {
      state.frame_seq = 1;
      state.frame = net::RemoteFrame{std::vector<std::uint8_t>(64 * 32 * 4, 9), 64, 32};
    });
  }

  // A frame with these events, the toolkit seeing the pointer and the left button as they end.
  void frame_with(std::vector<FrameEvent> events, ImVec2 pointer, bool left_down) {
    ImGui::GetIO().MousePos = pointer;
    ImGui::GetIO().MouseDown[0] = left_down;
    input.events = std::move(events);
    frame(app);
  }

  std::vector<net::InputEvent> sent() {
    std::vector<net::InputEvent> events;
    for (auto next = receiver->try_recv(); std::holds_alternative<net::NetCommand>(next); next = receiver->try_recv()) {
      events.push_back(std::get<net::NetCommand::Input>(std::get<net::NetCommand>(next).command).event);
    }
    return events;
  }

  static FrameEvent left(bool pressed, ImVec2 at) {
    return {FrameEvent::Button{PointerButton::Primary, pressed, at, {}}};
  }
  static FrameEvent move(ImVec2 at) { return {FrameEvent::PointerMoved{at}}; }

  App app;
  std::optional<Receiver<net::NetCommand>> receiver;
};

TEST_F(ControllingFrames, AClickOnAWindowOverThePictureStaysInTheWindow) {
  show_picture();
  app.about_open = true;
  frame(app);
  frame(app);
  ImGuiWindow* about = ImGui::FindWindowByName("About TAVRO");
  ASSERT_TRUE(about != nullptr && about->Active && !about->Hidden);
  // Its lower middle lies over the picture.
  ImVec2 on_about(about->Pos.x + about->Size.x / 2, about->Pos.y + about->Size.y - 8);
  ASSERT_GT(on_about.y, 90.0f);
  (void)sent();
  frame_with({move(on_about), left(true, on_about)}, on_about, true);
  frame_with({left(false, on_about)}, on_about, false);
  EXPECT_TRUE(sent().empty());
  // Beside it the picture is the partner's: the test sees what goes out.
  ImVec2 beside(about->Pos.x + about->Size.x + 40, on_about.y);
  frame_with({move(beside), left(true, beside)}, beside, true);
  frame_with({left(false, beside)}, beside, false);
  std::vector<net::InputEvent> events = sent();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[2], (net::InputEvent{net::InputEvent::Button{0, true}}));
  EXPECT_EQ(events[4], (net::InputEvent{net::InputEvent::Button{0, false}}));
}

TEST_F(ControllingFrames, DraggingTheChatPanelsEdgeOverThePictureMovesNothing) {
  app.chat_open = true;
  frame(app);
  ImGuiWindow* chat = ImGui::FindWindowByName("chat");
  ASSERT_TRUE(chat != nullptr && chat->Active);
  ImVec2 edge(chat->Pos.x + 1, 400);
  // The drag begins while the partner's screen is awaited and goes on once it shows: the view
  // did not see the press, the toolkit's edge holds the mouse.
  frame_with({move(edge)}, edge, false);
  frame_with({left(true, edge)}, edge, true);
  show_picture();
  for (float x : {800.0f, 600.0f, 400.0f}) frame_with({move(ImVec2(x, 400))}, ImVec2(x, 400), true);
  frame_with({left(false, ImVec2(400, 400))}, ImVec2(400, 400), false);
  EXPECT_TRUE(sent().empty());
  EXPECT_GT(app.chat_panel_width, 700.0f);  // the panel did follow the pointer
  // Let go, the pointer is the partner's again.
  frame_with({move(ImVec2(300, 300))}, ImVec2(300, 300), false);
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(Frames, DrawingTheChatMarksEveryMessageRead) {
  App app;
  app.session->with([](net::SessionState& state) {
    state.status = {S::Controlled{}};
    state.chat = {{"hello", false}, {"tab\there\x01", false}, {"hi", true}};
    state.chat_received = 2;
  });
  frame(app);
  EXPECT_EQ(app.session->snapshot().chat_received, 0u);
  // While controlling with the panel closed the count stays for the bar to show.
  set_status(app, {S::Controlling{}});
  app.session->with([](net::SessionState& state) { state.chat_received = 3; });
  frame(app);
  EXPECT_EQ(app.session->snapshot().chat_received, 3u);
  app.chat_open = true;
  frame(app);
  EXPECT_EQ(app.session->snapshot().chat_received, 0u);
}

TEST_F(Frames, TheChatListFollowsNewMessagesWhileAtTheBottomAndStaysWhereTheUserScrolled) {
  App app;
  set_status(app, {S::Controlled{}});
  auto add_message = [&](int n) {
    app.session->with([n](net::SessionState& state) {
      state.chat.push_back({"message " + std::to_string(n), n % 3 == 0});
    });
  };
  // Frames as the shell draws them: one for the message's wake-up, then those asked at once.
  auto frames_after_wake_up = [&] {
    for (int drawn = 0; drawn < 10; ++drawn) {
      frame(app);
      auto next = context.next_frame_at();
      if (!next || *next > clock.now() + std::chrono::milliseconds(100)) return;
    }
    ADD_FAILURE() << "the frames did not settle";
  };
  auto list = [] { return ImGui::FindWindowByName("chat")->DC.ChildWindows.back(); };
  // The last message drawn ends within the list as the last frame showed it.
  auto at_bottom = [&] { return list()->DC.CursorMaxPos.y <= list()->Pos.y + list()->Size.y + 1.0f; };
  frame(app);
  for (int n = 1; n <= 25; ++n) {
    add_message(n);
    frames_after_wake_up();
    ASSERT_TRUE(at_bottom()) << "message " << n << " ends at " << list()->DC.CursorMaxPos.y << ", the list at "
                             << list()->Pos.y + list()->Size.y;
  }
  ASSERT_GT(list()->ScrollMax.y, 200.0f);  // the list did overflow
  // The byte counter of an over-long text takes a line off the list: its end stays in view.
  app.chat_input = std::string(1400, 'x');
  frames_after_wake_up();
  EXPECT_TRUE(at_bottom());
  app.chat_input.clear();
  frames_after_wake_up();
  EXPECT_TRUE(at_bottom());
  // The user turns the wheel up over the list: new messages leave it where it is.
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(list()->Pos.x + 20, list()->Pos.y + 40);
  frame(app);
  io.MouseWheel = 3;
  frame(app);
  io.MouseWheel = 0;
  float scrolled_to = list()->Scroll.y;
  ASSERT_LT(scrolled_to, list()->ScrollMax.y - 50.0f);
  for (int n = 26; n <= 27; ++n) {
    add_message(n);
    frames_after_wake_up();
    EXPECT_EQ(list()->Scroll.y, scrolled_to);
    EXPECT_FALSE(at_bottom());
  }
  // Back at the bottom, it follows again.
  io.MouseWheel = -30;
  frame(app);
  io.MouseWheel = 0;
  frame(app);
  ASSERT_TRUE(at_bottom());
  add_message(28);
  frames_after_wake_up();
  EXPECT_TRUE(at_bottom());
}

TEST_F(Frames, TheChatBoxSendsWithEnterOrSendAndKeepsTheKeyboardAfterItsEnter) {
  App app;
  auto [sender, receiver] = make_channel<net::NetCommand>();
  app.net_commands = std::move(sender);
  set_status(app, {S::Controlled{}});
  auto sent = [&receiver] {
    std::vector<std::string> texts;
    for (auto next = receiver.try_recv(); std::holds_alternative<net::NetCommand>(next); next = receiver.try_recv()) {
      texts.push_back(std::get<net::NetCommand::SendChat>(std::get<net::NetCommand>(next).command).text);
    }
    return texts;
  };
  ImGuiIO& io = ImGui::GetIO();
  constexpr int kEnterIndex = 40, kBackspaceIndex = 42, kZIndex = 29, kAIndex = 4;
  io.KeyMap[ImGuiKey_Enter] = kEnterIndex;
  io.KeyMap[ImGuiKey_A] = kAIndex;
  io.KeyMap[ImGuiKey_Backspace] = kBackspaceIndex;
  io.KeyMap[ImGuiKey_Z] = kZIndex;
  io.MouseDoubleClickTime = 0.0f;  // frames come fast here: two clicks are two clicks
  // The message box sits at the bottom of the chat panel, "Send" at its right.
  const ImVec2 box(520, 437), send(690, 437);
  auto click = [&](ImVec2 at) {
    io.MousePos = at;
    frame(app);
    io.MouseDown[0] = true;
    frame(app);
    io.MouseDown[0] = false;
    frame(app);
  };
  // The key down in one frame, up in the next, in which a box handed the keyboard takes it.
  auto press = [&](int index) {
    io.KeysDown[index] = true;
    frame(app);
    io.KeysDown[index] = false;
    frame(app);
  };
  auto box_has_keyboard = [] {
    ImGuiInputTextState* box = ImGui::GetInputTextState(ImGui::GetActiveID());
    return ImGui::GetActiveID() != 0 && box != nullptr;
  };
  frame(app);
  click(box);
  ASSERT_TRUE(box_has_keyboard());
  // Blanks and Enter: nothing goes, and the keys typed next still mend the text.
  io.AddInputCharactersUTF8("   ");
  frame(app);
  press(kEnterIndex);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(app.chat_input, "   ");
  EXPECT_TRUE(box_has_keyboard());
  io.AddInputCharactersUTF8("hi ");
  frame(app);
  press(kEnterIndex);
  EXPECT_EQ(sent(), std::vector<std::string>{"   hi "});
  EXPECT_EQ(app.chat_input, "");
  EXPECT_TRUE(box_has_keyboard());  // the next message is typed at once
  // Undoing after a message went leaves the box empty: its steps went with the text.
  io.KeyCtrl = true;
  press(kZIndex);
  press(kZIndex);
  io.KeyCtrl = false;
  EXPECT_EQ(app.chat_input, "");
  EXPECT_EQ(ImGui::GetInputTextState(ImGui::GetActiveID())->CurLenW, 0);
  // Over-long and Enter: it stays, with the keyboard, and BackSpace and letters mend it.
  io.AddInputCharactersUTF8(std::string(1400, 'x').c_str());
  frame(app);
  press(kEnterIndex);
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(box_has_keyboard());
  press(kBackspaceIndex);
  io.AddInputCharactersUTF8("oops");
  frame(app);
  EXPECT_EQ(app.chat_input, std::string(1399, 'x') + "oops");
  // "Send" beside it with a text that stays leaves the keyboard with the button.
  click(send);
  EXPECT_TRUE(sent().empty());
  frame(app);
  EXPECT_FALSE(box_has_keyboard());
  click(box);
  io.KeyCtrl = true;
  press(kAIndex);
  io.KeyCtrl = false;
  press(kBackspaceIndex);
  ASSERT_EQ(app.chat_input, "");
  io.AddInputCharactersUTF8("again");
  frame(app);
  click(send);
  EXPECT_EQ(sent(), std::vector<std::string>{"again"});
  frame(app);
  EXPECT_TRUE(box_has_keyboard());
}

TEST(TakeNewFrame, MovesThePictureOutOnceItsSequenceNumberMoved) {
  net::SessionState state;
  std::uint64_t last = 0;
  EXPECT_FALSE(take_new_frame(state, last).has_value());
  state.frame_seq = 4;
  state.frame = net::RemoteFrame{{1, 2, 3, 4}, 1, 1};
  std::optional<net::RemoteFrame> taken = take_new_frame(state, last);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(last, 4u);
  EXPECT_FALSE(state.frame.has_value());
  state.frame = net::RemoteFrame{{5, 6, 7, 8}, 1, 1};
  EXPECT_FALSE(take_new_frame(state, last).has_value());  // same number: left for later
  EXPECT_TRUE(state.frame.has_value());
}

TEST_F(Frames, TheFifthFrameWritesTheReadyFileAndTheLogLine) {
  std::filesystem::path ready = scratch / "ready";
  env.set(kReadyFileVariable, ready.string());
  App app;
  for (int i = 1; i <= 4; ++i) frame(app);
  EXPECT_FALSE(std::filesystem::exists(ready));
  frame(app);
  EXPECT_EQ(testing::read_text(ready), "ok");
  for (int i = 6; i <= 8; ++i) frame(app);
  std::string log = testing::read_text(scratch / "TAVRO-log.txt");
  EXPECT_EQ(log.find("window is showing"), log.rfind("window is showing"));
  EXPECT_NE(log.find("window is showing"), std::string::npos);
}

TEST_F(Frames, WithoutTheReadyVariableOnlyTheLogLineIsWritten) {
  App app;
  for (int i = 1; i <= 6; ++i) frame(app);
  EXPECT_NE(testing::read_text(scratch / "TAVRO-log.txt").find("window is showing"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(scratch / "ready"));
}

TEST_F(Frames, AReadyFileThatCannotBeWrittenIsIgnored) {
  env.set(kReadyFileVariable, (scratch / "no" / "such" / "folder").string());
  App app;
  for (int i = 1; i <= 5; ++i) frame(app);
  EXPECT_NE(testing::read_text(scratch / "TAVRO-log.txt").find("window is showing"), std::string::npos);
}

std::unique_ptr<App> screenshot_app(GuiContext& context, const std::string& path) {
  std::unique_ptr<Application> made = app_new(context, path);
  return std::unique_ptr<App>(static_cast<App*>(made.release()));
}

TEST_F(Frames, ScreenshotModeStartsNothingSavesNothingAndShowsTheChosenView) {
  struct Case {
    std::optional<std::string> show;
    bool session;
    bool bar_hidden, about_open, guide_open;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false, false, false, false},   {"session", true, false, false, false},
      {"session-hidden", true, true, false, false}, {"about", false, false, true, false},
      {"guide", false, false, false, true},         {"Guide", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.show.value_or("<unset>"));
    if (c.show) {
      env.set(kShowVariable, *c.show);
    } else {
      env.unset(kShowVariable);
    }
    std::unique_ptr<App> app = screenshot_app(context, (scratch / "x.png").string());
    EXPECT_FALSE(app->net_commands.has_value());
    EXPECT_FALSE(app->relay_handle.commands.has_value());
    EXPECT_TRUE(relay::relay_status_snapshot(app->relay_handle.status).state.is<relay::RelayState::NotJoined>());
    helper::HelperStatus helper = app->helper_status->snapshot();
    EXPECT_FALSE(helper.busy);
    EXPECT_TRUE(helper.message.empty());
    ASSERT_TRUE(app->screenshot.has_value());
    net::SessionState state = app->session->snapshot();
    EXPECT_EQ(state.local_port, 51820);
    EXPECT_EQ(state.password.size(), 6u);
    EXPECT_EQ(state.status.is<S::Controlling>(), c.session);
    EXPECT_EQ(state.partner_id == kSamplePartnerId, c.session);
    EXPECT_EQ(app->control_session.bar_hidden, c.bar_hidden);
    EXPECT_EQ(app->about_open, c.about_open);
    EXPECT_EQ(app->guide_open, c.guide_open);
    EXPECT_GE(app->local_id, 100000000u);
    EXPECT_FALSE(std::filesystem::exists(scratch / "TAVRO" / "identity.key"));
    frame(*app);
    WindowCommands commands = context.take_commands();
    EXPECT_EQ(commands.inner_size.has_value(), c.session);
    EXPECT_TRUE(context.next_frame_at().has_value());  // frames follow each other in this mode
    ImGuiWindow* about = ImGui::FindWindowByName("About TAVRO");
    ImGuiWindow* guide = ImGui::FindWindowByName("Quick start guide");
    EXPECT_EQ(about != nullptr && about->Active, c.about_open);
    EXPECT_EQ(guide != nullptr && guide->Active, c.guide_open);
  }
}

TEST_F(Frames, TheSampleSessionShowsItsPicture) {
  env.set(kShowVariable, "session-hidden");
  std::unique_ptr<App> app = screenshot_app(context, (scratch / "x.png").string());
  std::uintptr_t before = layer.textures_made;
  frame(*app);
  EXPECT_EQ(layer.textures_made, before + 1);
  EXPECT_EQ(app->picture_size.x, 1280);
  EXPECT_EQ(app->picture_size.y, 720);
  EXPECT_TRUE(app->control_session.bar_hidden);  // entering the session keeps the chosen tab
}

}  // namespace
}  // namespace tavro::ui
