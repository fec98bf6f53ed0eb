#pragma once
// The three drawing layers under the window shell: Dear ImGui on an SDL_Renderer (the
// default accelerated driver, or the driver the software settings pick) or on OpenGL 3.
#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "ui/shell/adapter.h"
#include "ui/shell/image.h"

namespace tavro::ui {

struct CardLayer {};
struct SoftwareLayer {
  SoftwareSettings settings;
};
struct OpenGlLayer {};
using DrawingLayerChoice = std::variant<CardLayer, SoftwareLayer, OpenGlLayer>;

// Sets what the layer needs before its window exists; returns the SDL window flags it needs.
std::uint32_t prepare_window_for(const DrawingLayerChoice& choice);

class DrawingLayer {
 public:
  virtual ~DrawingLayer() = default;

  // The adapter in use, for the layers that run on one (not OpenGL).
  virtual std::optional<AdapterDescription> adapter() const = 0;
  // The largest texture side this layer accepts.
  virtual std::uint32_t max_texture_side() const = 0;

  // Makes the fonts' texture from the font atlas, in place of the one before: once the layer
  // is open, and whenever the atlas was built anew between frames. The atlas's own copy of
  // the pixels is freed then: the texture holds them.
  virtual std::expected<void, std::string> upload_font_atlas() = 0;

  virtual void new_frame() = 0;
  // Clears, draws the frame's lists; the picture stays in the back buffer until present().
  virtual void render(ImDrawData* draw_data) = 0;
  // The drawn frame in physical pixels; only between render() and present().
  virtual std::expected<RgbaImage, std::string> read_pixels() = 0;
  virtual void present() = 0;

  // Textures sample with linear filtering, clamped at the edges, without mipmaps. The
  // GuiContext keeps them within max_texture_side().
  virtual std::expected<ImTextureID, std::string> create_texture(const RgbaImage& image) = 0;
  // A texture for a picture whose every pixel is opaque (alpha may be dropped): the layer may
  // keep it in the pixel format it draws fastest. update_texture keeps it so.
  virtual std::expected<ImTextureID, std::string> create_opaque_texture(const RgbaImage& image) {
    return create_texture(image);
  }
  // Replaces the contents; a picture of another size makes a new texture under the same id.
  virtual std::expected<ImTextureID, std::string> update_texture(ImTextureID texture, const RgbaImage& image) = 0;
  virtual void release_texture(ImTextureID texture) = 0;

  // Draws a texture whose every pixel is opaque (the partner's picture) into the rectangle,
  // without blending it into what lies below: blending such a picture changes nothing but
  // costs a read of every pixel below it.
  virtual void add_opaque_image(ImDrawList& draw_list, ImTextureID texture, ImVec2 min, ImVec2 max) {
    draw_list.AddImage(texture, min, max);
  }
};

// Opens the chosen layer on the window (made after prepare_window_for the same choice).
std::expected<std::unique_ptr<DrawingLayer>, std::string> open_drawing_layer(SDL_Window* window,
                                                                             const DrawingLayerChoice& choice);

// The per-layer constructors behind open_drawing_layer.
std::expected<std::unique_ptr<DrawingLayer>, std::string> open_sdl_renderer_layer(SDL_Window* window,
                                                                                  const SoftwareSettings* software);
std::expected<std::unique_ptr<DrawingLayer>, std::string> open_opengl_layer(SDL_Window* window);

}  // namespace tavro::ui
