#include "ui/shell/window_shell.h"

#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "ui/decide/frame_schedule.h"
#include "ui/shell/character_demand.h"
#include "ui/shell/event_batch.h"
#include "ui/shell/fonts.h"
#include "ui/shell/frame_input_recorder.h"
#include "ui/shell/layer_common.h"
#include "ui/shell/window_placement.h"
#include "ui/shell/window_state.h"

namespace tavro::ui {
namespace {

// How long a window manager may take to make the window full screen. SDL takes the screen's
// size for the window as soon as it asks; when nobody did it in this time, SDL is told to
// leave full screen again, so that the frames are laid out for the window as it is.
constexpr std::chrono::seconds kFullScreenGrace{1};

bool windows_settling() {
  for (ImGuiWindow* window : GImGui->Windows) {
    if (!window->Active) continue;
    if (window->Appearing || window->HiddenFramesCanSkipItems > 0 || window->HiddenFramesCannotSkipItems > 0)
      return true;
  }
  return false;
}

// A keyboard focus that the frame asked for (a text box taking the keyboard back after its
// Enter) is given in the next frame, and a text box takes keys only from the frame after the one
// that made it active: until then keys wait, so that none is lost.
bool keyboard_focus_asked() {
  const ImGuiContext& g = *GImGui;
  return g.NavMoveSubmitted && (g.NavMoveFlags & ImGuiNavMoveFlags_FocusApi) != 0;
}

// The backend reads the modifiers from SDL's state at the time it handles the event, which is
// already past it when several events were pumped at once (Ctrl+A would arrive without Ctrl);
// each key event carries the state of its own moment.
void take_event_modifiers(std::uint16_t mod) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyShift = (mod & KMOD_SHIFT) != 0;
  io.KeyCtrl = (mod & KMOD_CTRL) != 0;
  io.KeyAlt = (mod & KMOD_ALT) != 0;
  io.KeySuper = (mod & KMOD_GUI) != 0;
}

struct SdlSession {
  SdlSession() = default;
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;
  // Counted, so a caller that keeps the video system up (the shell tests) keeps it across runs.
  ~SdlSession() {
    if (started) SDL_QuitSubSystem(kSubsystems);
  }
  static constexpr std::uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  bool started = false;
};

struct WindowHandle {
  explicit WindowHandle(SDL_Window* window) : window(window) {}
  WindowHandle(const WindowHandle&) = delete;
  WindowHandle& operator=(const WindowHandle&) = delete;
  ~WindowHandle() {
    if (window != nullptr) SDL_DestroyWindow(window);
  }
  SDL_Window* window;
};

struct ImGuiSession {
  ImGuiSession() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // nothing saved beside the program
    ImGui::GetIO().LogFilename = nullptr;
  }
  ImGuiSession(const ImGuiSession&) = delete;
  ImGuiSession& operator=(const ImGuiSession&) = delete;
  ~ImGuiSession() { ImGui::DestroyContext(); }
};

void set_icon(SDL_Window* window, const RgbaImage& icon) {
  if (icon.width == 0 || icon.height == 0) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(icon.pixels.data()), static_cast<int>(icon.width), static_cast<int>(icon.height), 32,
      static_cast<int>(icon.width * 4), SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

bool is_input(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_WINDOWEVENT: return true;
    default: return false;
  }
}

// The window's full-screen state as the window system has it, and SDL's record brought in line
// when the window manager did not follow a request.
class FullScreenWatch {
 public:
  using Clock = GuiContext::Clock;

  void requested(bool on) { check_at_ = on ? std::optional(Clock::now() + kFullScreenGrace) : std::nullopt; }

  bool read(SDL_Window* window) {
    bool real = window_is_full_screen(window);
    if (check_at_ && Clock::now() >= *check_at_) {
      check_at_.reset();
      if (!real && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) undo_full_screen_request(window);
    }
    return real;
  }

  std::optional<Clock::time_point> check_at() const { return check_at_; }

 private:
  std::optional<Clock::time_point> check_at_;
};

// A window grown to that inner size beyond the usable area of its display moves back within it.
void keep_within_display(SDL_Window* window, int width, int height) {
  int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect usable;
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  FrameExtents frame;
  // Without a window manager there is no frame, and SDL says so with zeros or a failure.
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
  // The size asked for: the window manager may not have followed it yet.
  ScreenBox inner{0, 0, width, height};
  SDL_GetWindowPosition(window, &inner.x, &inner.y);
  if (auto to = position_within(inner, frame, {usable.x, usable.y, usable.w, usable.h})) {
    SDL_SetWindowPosition(window, to->x, to->y);
  }
}

void carry_out(SDL_Window* window, DrawingLayer& layer, WindowCommands& commands, FullScreenWatch& full_screen,
               bool& closing) {
  if (commands.screenshot) {
    // The frame has just been drawn; its picture is still in the back buffer.
    auto picture = layer.read_pixels();
    ScreenshotAction action = std::move(commands.screenshot);
    action(picture ? *picture : RgbaImage{});
  }
  if (commands.full_screen) {
    SDL_SetWindowFullscreen(window, *commands.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    full_screen.requested(*commands.full_screen);
  }
  if (commands.inner_size) {
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    int new_width = static_cast<int>(commands.inner_size->x), new_height = static_cast<int>(commands.inner_size->y);
    SDL_SetWindowSize(window, new_width, new_height);
    if (new_width > width || new_height > height) keep_within_display(window, new_width, new_height);
  }
  if (commands.close) closing = true;
}

// Pasted text reaches a text box through the toolkit's clipboard reader, within a frame: noted
// there, its characters join the atlas before the next one.
const char* (*backend_clipboard_reader)(void*) = nullptr;

const char* read_clipboard_noting(void* user_data) {
  const char* text = backend_clipboard_reader != nullptr ? backend_clipboard_reader(user_data) : nullptr;
  if (text != nullptr) character_demand().note(text);
  return text;
}

void note_pasted_text() {
  ImGuiIO& io = ImGui::GetIO();
  if (io.GetClipboardTextFn == read_clipboard_noting) return;
  backend_clipboard_reader = io.GetClipboardTextFn;
  io.GetClipboardTextFn = read_clipboard_noting;
}

// Between frames: the characters that the last frame's texts and this frame's typing brought.
std::expected<void, std::string> take_new_characters(DrawingLayer& layer) {
  if (!add_new_characters(layer.max_texture_side())) return {};
  return layer.upload_font_atlas();
}

std::optional<GuiContext::Clock::time_point> earliest(std::optional<GuiContext::Clock::time_point> a,
                                                      std::optional<GuiContext::Clock::time_point> b) {
  if (!a || !b) return a ? a : b;
  return std::min(*a, *b);
}

// Waits for the next event or the deadline; false when the deadline came first.
bool wait_for_event(SDL_Event& event, std::optional<GuiContext::Clock::time_point> deadline) {
  if (!deadline) return SDL_WaitEvent(&event) == 1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - GuiContext::Clock::now()).count();
  if (left <= 0) return SDL_PollEvent(&event) == 1;
  return SDL_WaitEventTimeout(&event, static_cast<int>(std::min<long long>(left, 1 << 30))) == 1;
}

// The frame loop over a window that is up: take the events, draw a frame when one is due.
class FrameLoop {
 public:
  FrameLoop(SDL_Window* window, DrawingLayer& layer, GuiContext& context, Application& application,
            std::uint32_t wake_event, WakeUp& wake_up)
      : window_(window),
        layer_(layer),
        context_(context),
        application_(application),
        wake_event_(wake_event),
        wake_up_(wake_up) {}

  // Until the window is closed; a drawing-layer failure gives its text.
  std::expected<void, std::string> run() {
    while (!closing_) {
      take_events();
      if (closing_) break;
      if (!frame_runs(schedule_, next_deadline(), GuiContext::Clock::now())) continue;
      if (auto drawn = draw_frame(); !drawn) return drawn;
    }
    return {};
  }

 private:
  std::optional<GuiContext::Clock::time_point> next_deadline() const {
    return earliest(context_.next_frame_at(), full_screen_.check_at());
  }

  // The event held back from the last batch, else the next one to come (or none by the time
  // a frame is due), and all that are pending with it, up to one that waits for the next frame.
  void take_events() {
    SDL_Event event;
    bool got = false;
    if (held_) {
      event = *held_;
      held_.reset();
      got = true;
    } else {
      got = wait_for_event(event, wait_until(schedule_, next_deadline(), GuiContext::Clock::now()));
    }
    EventBatch batch(schedule_.keys_wait);
    while (got) {
      if (batch.waits(event)) {
        held_ = event;
        owe_frame(schedule_);
        break;
      }
      take_event(event);
      got = SDL_PollEvent(&event) == 1;
    }
  }

  void take_event(SDL_Event& event) {
    if (event.type == wake_event_) {
      wake_up_.taken();
      owe_frame(schedule_);
      return;
    }
    input_.record(event);
    // Typed characters are in the atlas before the box draws them.
    if (event.type == SDL_TEXTINPUT) character_demand().note(event.text.text);
    ImGui_ImplSDL2_ProcessEvent(&event);
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) take_event_modifiers(event.key.keysym.mod);
    if (event.type == SDL_QUIT) closing_ = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) closing_ = true;
    if (is_input(event)) owe_frames_after_input(schedule_);
  }

  std::expected<void, std::string> draw_frame() {
    if (auto taken = take_new_characters(layer_); !taken) return taken;
    context_.forget_repaint_requests();
    context_.begin_frame(input_.take(), full_screen_.read(window_));
    layer_.new_frame();
    // The back-end takes the pointer from SDL's global pointer state, which goes stale on X11
    // after a click (no motion reaches the widgets until the next click); the events' own
    // positions are the window's.
    if (std::optional<ImVec2> pointer = input_.pointer()) ImGui::GetIO().MousePos = *pointer;
    // Its buttons too: it reads them from SDL's state, which has taken in the events that wait.
    for (int button = 0; button < FrameInputRecorder::kButtons; ++button) {
      ImGui::GetIO().MouseDown[button] = input_.button_down(button);
    }
    ImGui::NewFrame();
    application_.update(context_);
    ImGui::Render();
    layer_.render(ImGui::GetDrawData());
    WindowCommands commands = context_.take_commands();
    carry_out(window_, layer_, commands, full_screen_, closing_);
    layer_.present();
    frame_drawn(schedule_, {character_demand().has_new(), keyboard_focus_asked(), windows_settling()});
    return {};
  }

  SDL_Window* window_;
  DrawingLayer& layer_;
  GuiContext& context_;
  Application& application_;
  std::uint32_t wake_event_;
  WakeUp& wake_up_;
  FrameInputRecorder input_;
  FullScreenWatch full_screen_;
  FrameSchedule schedule_;
  std::optional<SDL_Event> held_;
  bool closing_ = false;
};

}  // namespace

std::expected<void, std::string> run_window_shell(const WindowOptions& options, const DrawingLayerChoice& choice,
                                                  const ApplicationCreator& create) {
  SDL_SetHint(SDL_HINT_APP_NAME, options.application_name.c_str());
  // X11 knows the application by its window class; no other thread runs yet.
  ::setenv("SDL_VIDEO_X11_WMCLASS", options.application_name.c_str(), 0);
  // Without a desktop SDL would fall back to its invisible off-screen driver, and a window
  // nobody can see would count as shown; only a chosen SDL_VIDEODRIVER may pick such a driver.
  ::setenv("SDL_VIDEODRIVER", "x11,wayland", 0);
  SdlSession sdl;
  if (SDL_InitSubSystem(SdlSession::kSubsystems) != 0)
    return std::unexpected(sdl_failure("could not start the window system"));
  sdl.started = true;

  std::uint32_t flags = prepare_window_for(choice) | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  WindowHandle window(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       static_cast<int>(options.inner_size.x), static_cast<int>(options.inner_size.y),
                                       flags));
  if (window.window == nullptr) return std::unexpected(sdl_failure("could not create the window"));
  SDL_SetWindowMinimumSize(window.window, static_cast<int>(options.min_inner_size.x),
                           static_cast<int>(options.min_inner_size.y));
  set_icon(window.window, options.icon);

  std::uint32_t wake_event = SDL_RegisterEvents(1);
  if (wake_event == static_cast<std::uint32_t>(-1))
    return std::unexpected(sdl_failure("could not register the wake-up"));
  auto wake_up = std::make_shared<WakeUp>(wake_event);
  // Callbacks that outlive the window must not post into a closed event queue.
  struct CloseOnExit {
    std::shared_ptr<WakeUp> wake_up;
    ~CloseOnExit() { wake_up->close(); }
  } close_on_exit{wake_up};

  ImGuiSession imgui;
  load_fonts();
  auto layer = open_drawing_layer(window.window, choice);
  if (!layer) return std::unexpected(layer.error());
  if (auto uploaded = (*layer)->upload_font_atlas(); !uploaded) return std::unexpected(uploaded.error());
  note_pasted_text();

  GuiContext context(**layer, wake_up);
  std::unique_ptr<Application> application = create(context);

  auto ran = FrameLoop(window.window, **layer, context, *application, wake_event, *wake_up).run();
  application.reset();
  return ran;
}

}  // namespace tavro::ui
