// The window's receive-to-screen cost of one partner picture on each drawing layer, beside the
// layer's own floor on the same window. Needs a display in DISPLAY (test.sh runs it on its own
// Xvfb). Per layer (card, software, opengl) and picture size (a 1280x720 screen streams as it
// is; larger ones as 1600x900), each iteration times in turn:
//   picture:  a frame of the controlling layout that takes a new picture out of the session
//             state, uploads it into the texture and draws and presents the window
//   floor:    the bare drawing API doing the same: the texture updated with the same bytes, the
//             window cleared, the texture copied into the picture's place with blending off
//             (SDL_RenderCopy; a textured quad on OpenGL), presented
// The counters are medians: wall_ms the picture, anchor_wall_ms the floor, x_wall the one over
// the other (the CPU figures are this thread's alone; OpenGL draws on threads of its own).
// Presenting does not wait for the display's refresh.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <memory>
#include <vector>

#include "main/software_drawing.h"
#include "picture_bench.h"
#include "ui/decide/screenshot_sample.h"
#include "ui/screens/app.h"
#include "ui/shell/drawing_layer.h"
#include "ui/shell/fonts.h"
#include "ui/widgets/theme.h"

namespace {

using namespace tavro;

constexpr int kWindowWidth = 1200;
constexpr int kWindowHeight = 780;

enum class Layer { Card, Software, OpenGl };

struct PictureSize {
  std::uint32_t width;
  std::uint32_t height;
};

// Where the remote view puts the picture: as large as the window allows, centred.
SDL_FRect picture_place(PictureSize size) {
  float scale = std::min(static_cast<float>(kWindowWidth) / static_cast<float>(size.width),
                         static_cast<float>(kWindowHeight) / static_cast<float>(size.height));
  float width = static_cast<float>(size.width) * scale, height = static_cast<float>(size.height) * scale;
  return {(kWindowWidth - width) / 2, (kWindowHeight - height) / 2, width, height};
}

// The drawing API's own texture update and copy, without the toolkit.
class Floor {
 public:
  virtual ~Floor() = default;
  virtual void draw(const std::vector<std::uint8_t>& rgba) = 0;
};

class SdlFloor final : public Floor {
 public:
  SdlFloor(SDL_Window* window, PictureSize size) : renderer_(SDL_GetRenderer(window)), size_(size) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                 static_cast<int>(size.width), static_cast<int>(size.height));
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  }
  ~SdlFloor() override { SDL_DestroyTexture(texture_); }
  void draw(const std::vector<std::uint8_t>& rgba) override {
    SDL_UpdateTexture(texture_, nullptr, rgba.data(), static_cast<int>(size_.width * 4));
    SDL_SetRenderDrawColor(renderer_, 0x12, 0x18, 0x22, 255);
    SDL_RenderClear(renderer_);
    SDL_FRect place = picture_place(size_);
    SDL_RenderCopyF(renderer_, texture_, nullptr, &place);
    SDL_RenderPresent(renderer_);
  }

 private:
  SDL_Renderer* renderer_;
  PictureSize size_;
  SDL_Texture* texture_ = nullptr;
};

class GlFloor final : public Floor {
 public:
  GlFloor(SDL_Window* window, PictureSize size) : window_(window), size_(size) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(size.width), static_cast<GLsizei>(size.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  ~GlFloor() override { glDeleteTextures(1, &texture_); }
  void draw(const std::vector<std::uint8_t>& rgba) override {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(size_.width), static_cast<GLsizei>(size_.height),
                    GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0x12 / 255.0f, 0x18 / 255.0f, 0x22 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    SDL_FRect place = picture_place(size_);
    auto x = [](float px) { return px / kWindowWidth * 2 - 1; };
    auto y = [](float py) { return 1 - py / kWindowHeight * 2; };
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0), glVertex2f(x(place.x), y(place.y));
    glTexCoord2f(1, 0), glVertex2f(x(place.x + place.w), y(place.y));
    glTexCoord2f(1, 1), glVertex2f(x(place.x + place.w), y(place.y + place.h));
    glTexCoord2f(0, 1), glVertex2f(x(place.x), y(place.y + place.h));
    glEnd();
    glDisable(GL_TEXTURE_2D);
    SDL_GL_SwapWindow(window_);
  }

 private:
  SDL_Window* window_;
  PictureSize size_;
  GLuint texture_ = 0;
};

// One window with its ImGui context and layer; the back-end takes one window a context.
struct Window {
  SDL_Window* window = nullptr;
  std::unique_ptr<ui::DrawingLayer> layer;
  std::unique_ptr<ui::GuiContext> context;

  explicit Window(Layer kind) {
    ::setenv("SDL_VIDEODRIVER", "x11", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
    ui::DrawingLayerChoice choice = kind == Layer::Card ? ui::DrawingLayerChoice{ui::CardLayer{}}
                                    : kind == Layer::Software
                                        ? ui::DrawingLayerChoice{ui::SoftwareLayer{software_renderer_settings()}}
                                        : ui::DrawingLayerChoice{ui::OpenGlLayer{}};
    window = SDL_CreateWindow("bench", 0, 0, kWindowWidth, kWindowHeight, ui::prepare_window_for(choice));
    if (window == nullptr) return;
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ui::load_fonts();
    ui::apply_theme();
    auto opened = ui::open_drawing_layer(window, choice);
    if (!opened) return;
    layer = std::move(*opened);
    if (!layer->upload_font_atlas()) return;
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

  // As the window shell draws one frame.
  void frame(ui::App& app) {
    layer->new_frame();
    ImGui::GetIO().DisplaySize = ImVec2(kWindowWidth, kWindowHeight);
    ImGui::NewFrame();
    ui::app_update(app, *context);
    ImGui::Render();
    layer->render(ImGui::GetDrawData());
    (void)context->take_commands();
    layer->present();
    context->forget_repaint_requests();
  }
};

// The window of the layer kind asked for, made anew when the kind changes.
Window& window_for(Layer kind) {
  static std::unique_ptr<Window> window;
  static Layer window_kind = Layer::Card;
  if (!window || window_kind != kind) {
    window.reset();
    window = std::make_unique<Window>(kind);
    window_kind = kind;
  }
  return *window;
}

std::unique_ptr<Floor> floor_for(Layer kind, SDL_Window* window, PictureSize size) {
  if (kind == Layer::OpenGl) return std::make_unique<GlFloor>(window, size);
  return std::make_unique<SdlFloor>(window, size);
}

void received_picture(benchmark::State& state, Layer kind, PictureSize size) {
  Window& window = window_for(kind);
  if (!window.ready()) return state.SkipWithError("no window: needs a display in DISPLAY");
  std::vector<std::uint8_t> picture = ui::make_demo_desktop_image(size.width, size.height);
  auto app = std::make_unique<ui::App>();
  app->frame_count = ui::kWindowShowingFrame;  // past the frame that tells the supervisor
  std::uint64_t seq = 0;
  auto publish = [&] {
    app->session->with([&](net::SessionState& shared) {
      shared.status = {net::SessionStatus::Controlling{}};
      shared.partner_id = 123456789;
      shared.frame_seq = ++seq;
      shared.frame = net::RemoteFrame{picture, size.width, size.height};
    });
  };
  publish();
  window.frame(*app);  // the texture is made here; later pictures update it in place
  std::unique_ptr<Floor> floor = floor_for(kind, window.window, size);
  bench::Paired figures;
  for (auto _ : state) {
    // The session thread's part: a decoded picture published.
    publish();
    double cpu = bench::thread_cpu_ms(), wall = bench::wall_ms();
    window.frame(*app);
    double step_cpu = bench::thread_cpu_ms() - cpu, step_wall = bench::wall_ms() - wall;
    std::vector<std::uint8_t> bytes = picture;  // as freshly written as the received picture's
    cpu = bench::thread_cpu_ms(), wall = bench::wall_ms();
    floor->draw(bytes);
    figures.add(step_cpu, step_wall, bench::thread_cpu_ms() - cpu, bench::wall_ms() - wall);
  }
  if (!app->control_session.remote_texture) return state.SkipWithError("the picture did not reach a texture");
  figures.report(state);
}

}  // namespace

int main(int argc, char** argv) {
  // Presenting waits for no refresh of the display (SDL's and Mesa's switches): the time is
  // the picture's own.
  ::setenv("SDL_RENDER_VSYNC", "0", 0);
  ::setenv("vblank_mode", "0", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::pair<Layer, const char*> layers[] = {
      {Layer::Card, "card"}, {Layer::Software, "software"}, {Layer::OpenGl, "opengl"}};
  const PictureSize sizes[] = {{1280, 720}, {1600, 900}};
  for (auto [kind, name] : layers) {
    for (PictureSize size : sizes) {
      std::string label =
          std::string("ReceivedPicture/") + name + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
      benchmark::RegisterBenchmark(label.c_str(), received_picture, kind, size)->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
