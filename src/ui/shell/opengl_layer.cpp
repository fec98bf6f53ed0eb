#include <GL/gl.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstring>
#include <vector>

#include "ui/shell/drawing_layer.h"
#include "ui/shell/layer_common.h"

namespace tavro::ui {
namespace {

constexpr const char* kGlslVersion = "#version 130";

class OpenGlDrawingLayer final : public DrawingLayer {
 public:
  OpenGlDrawingLayer(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    max_texture_side_ = side > 0 ? static_cast<std::uint32_t>(side) : 2048;
    ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    ImGui_ImplOpenGL3_Init(kGlslVersion);
  }
  ~OpenGlDrawingLayer() override {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    SDL_GL_DeleteContext(context_);
  }

  std::optional<AdapterDescription> adapter() const override { return std::nullopt; }
  std::uint32_t max_texture_side() const override { return max_texture_side_; }

  std::expected<void, std::string> upload_font_atlas() override {
    // The first upload makes the shaders too, which the back-end would otherwise make with a
    // texture of its own in the first frame.
    bool made = false;
    if (device_objects_made_) {
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      made = ImGui_ImplOpenGL3_CreateFontsTexture();
    } else {
      made = device_objects_made_ = ImGui_ImplOpenGL3_CreateDeviceObjects();
    }
    if (!made) return std::unexpected(std::string("could not make the fonts' texture"));
    ImGui::GetIO().Fonts->ClearTexData();
    return {};
  }

  void new_frame() override {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
  }

  void render(ImDrawData* draw_data) override {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(kClearColour.r / 255.0f, kClearColour.g / 255.0f, kClearColour.b / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(draw_data);
  }

  std::expected<RgbaImage, std::string> read_pixels() override {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (width <= 0 || height <= 0) return std::unexpected(std::string("the window has no pixels to read"));
    RgbaImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    if (glGetError() != GL_NO_ERROR) return std::unexpected(std::string("could not read the window's pixels"));
    // GL counts rows from the bottom.
    std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      std::uint8_t* a = image.pixels.data() + top * row;
      std::uint8_t* b = image.pixels.data() + bottom * row;
      std::memcpy(swap.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, swap.data(), row);
    }
    make_opaque(image);
    return image;
  }

  void present() override { SDL_GL_SwapWindow(window_); }

  std::expected<ImTextureID, std::string> create_texture(const RgbaImage& image) override {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return std::unexpected(std::string("could not make a texture"));
    upload(texture, image);
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
  }

  std::expected<ImTextureID, std::string> update_texture(ImTextureID id, const RgbaImage& image) override {
    upload(gl_name(id), image);
    return id;
  }

  void release_texture(ImTextureID id) override {
    GLuint texture = gl_name(id);
    glDeleteTextures(1, &texture);
  }

  // Blending is the back-end's state for the whole frame: off for this image, then the
  // back-end's own state again.
  void add_opaque_image(ImDrawList& draw_list, ImTextureID id, ImVec2 min, ImVec2 max) override {
    draw_list.AddCallback([](const ImDrawList*, const ImDrawCmd*) { glDisable(GL_BLEND); }, nullptr);
    draw_list.AddImage(id, min, max);
    draw_list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  }

 private:
  static GLuint gl_name(ImTextureID id) { return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(id)); }

  static void upload(GLuint texture, const RgbaImage& image) {
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    auto width = static_cast<GLsizei>(image.width), height = static_cast<GLsizei>(image.height);
    GLint had_width = 0, had_height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &had_width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &had_height);
    // A picture of the same size replaces the contents in place; another size reallocates.
    if (had_width == width && had_height == height) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  std::uint32_t max_texture_side_ = 0;
  bool device_objects_made_ = false;
};

}  // namespace

std::expected<std::unique_ptr<DrawingLayer>, std::string> open_opengl_layer(SDL_Window* window) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) return std::unexpected(sdl_failure("could not open OpenGL"));
  if (SDL_GL_MakeCurrent(window, context) != 0) {
    std::string error = sdl_failure("could not use OpenGL");
    SDL_GL_DeleteContext(context);
    return std::unexpected(error);
  }
  SDL_GL_SetSwapInterval(1);
  return std::make_unique<OpenGlDrawingLayer>(window, context);
}

}  // namespace tavro::ui
