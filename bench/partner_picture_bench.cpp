// The GUI thread's cost of one received 1600x900 partner picture against a bare SDL texture
// update of the same bytes on the same renderer. Needs a display in DISPLAY (test.sh runs it
// on its own Xvfb). Per layer (0 the card's default renderer, 1 software drawing):
//   received picture: a frame of the controlling layout that takes a new picture (moved out of
//                     the session state, uploaded into the texture in place) and draws the
//                     view, up to the frame's draw lists
//   frame without a new picture: the same frame when no picture came (what every frame costs)
//   bare texture update: SDL_UpdateTexture of the same bytes, as freshly written
// The layer's rasterization of the frame is the same for every frame and is not counted.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <vector>

#include "main/software_drawing.h"
#include "ui/app.h"
#include "ui/drawing_layer.h"
#include "ui/fonts.h"
#include "ui/screenshot_sample.h"
#include "ui/theme.h"

namespace {

using namespace tavro;

constexpr std::uint32_t kWidth = 1600;
constexpr std::uint32_t kHeight = 900;

// One window with its ImGui context and layer; the back-end takes one window a context.
struct Window {
  SDL_Window* window = nullptr;
  std::unique_ptr<ui::DrawingLayer> layer;
  std::unique_ptr<ui::GuiContext> context;
  std::vector<std::uint8_t> picture = ui::make_demo_desktop_image(kWidth, kHeight);

  explicit Window(bool software) {
    ::setenv("SDL_VIDEODRIVER", "x11", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
    ui::DrawingLayerChoice choice =
        software ? ui::DrawingLayerChoice{ui::SoftwareLayer{software_renderer_settings()}} : ui::CardLayer{};
    window = SDL_CreateWindow("bench", 0, 0, 1200, 780, ui::prepare_window_for(choice));
    if (window == nullptr) return;
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ui::load_fonts();
    ui::apply_theme();
    auto opened = ui::open_drawing_layer(window, choice);
    if (!opened) return;
    layer = std::move(*opened);
    context = std::make_unique<ui::GuiContext>(*layer, std::make_shared<ui::WakeUp>(SDL_RegisterEvents(1)));
  }

  ~Window() {
    context.reset();
    layer.reset();
    if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
    if (window != nullptr) SDL_DestroyWindow(window);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool ready() const { return context != nullptr; }

  void frame(ui::App& app) {
    layer->new_frame();
    ImGui::NewFrame();
    ui::app_update(app, *context);
    ImGui::Render();
    context->forget_repaint_requests();
    (void)context->take_commands();
  }

  void publish(ui::App& app, std::uint64_t seq) {
    app.session->with([&](net::SessionState& state) {
      state.frame_seq = seq;
      state.frame = net::RemoteFrame{picture, kWidth, kHeight};
    });
  }
};

// The window of the layer kind asked for, made anew when the kind changes.
Window& window_for(bool software) {
  static std::unique_ptr<Window> window;
  static bool window_software = false;
  if (!window || window_software != software) {
    window.reset();
    window = std::make_unique<Window>(software);
    window_software = software;
  }
  return *window;
}

std::unique_ptr<ui::App> controlling_app(Window& window) {
  auto app = std::make_unique<ui::App>();
  app->frame_count = ui::kWindowShowingFrame;  // past the frame that tells the supervisor
  app->session->with([](net::SessionState& state) {
    state.status = {net::SessionStatus::Controlling{}};
    state.partner_id = 123456789;
  });
  window.publish(*app, 1);
  window.frame(*app);  // the texture is made here; later pictures update it in place
  return app;
}

void BM_ReceivedPicture(benchmark::State& state) {
  Window& window = window_for(state.range(0) != 0);
  if (!window.ready()) return state.SkipWithError("no window: needs a display in DISPLAY");
  auto app = controlling_app(window);
  std::uint64_t seq = 1;
  for (auto _ : state) {
    state.PauseTiming();  // the session thread's part: a decoded picture published
    window.publish(*app, ++seq);
    state.ResumeTiming();
    window.frame(*app);
  }
  if (!app->remote_texture) state.SkipWithError("the picture did not reach a texture");
}

void BM_FrameWithoutNewPicture(benchmark::State& state) {
  Window& window = window_for(state.range(0) != 0);
  if (!window.ready()) return state.SkipWithError("no window: needs a display in DISPLAY");
  auto app = controlling_app(window);
  for (auto _ : state) window.frame(*app);
}

void BM_BareTextureUpdate(benchmark::State& state) {
  Window& window = window_for(state.range(0) != 0);
  if (!window.ready()) return state.SkipWithError("no window: needs a display in DISPLAY");
  ui::RgbaImage image{kWidth, kHeight, window.picture};
  auto texture = window.layer->create_texture(image);
  if (!texture) return state.SkipWithError("no texture");
  auto* sdl_texture = static_cast<SDL_Texture*>(*texture);
  for (auto _ : state) {
    // The same bytes, as freshly decoded as the received picture's.
    state.PauseTiming();
    std::vector<std::uint8_t> bytes = window.picture;
    state.ResumeTiming();
    SDL_UpdateTexture(sdl_texture, nullptr, bytes.data(), static_cast<int>(kWidth * 4));
    benchmark::ClobberMemory();
  }
  window.layer->release_texture(*texture);
}

BENCHMARK(BM_ReceivedPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithoutNewPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTextureUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
