#include <GL/gl.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

#include "ui/shell/drawing_layer.h"
#include "ui/shell/layer_common.h"

namespace tavro::ui {
namespace {

// The smaller of the stated sides, 0 when the driver states none.
std::uint32_t stated_texture_side(const SDL_RendererInfo& info) {
  int width = info.max_texture_width, height = info.max_texture_height;
  if (width <= 0 || height <= 0) return static_cast<std::uint32_t>(std::max({width, height, 0}));
  return static_cast<std::uint32_t>(std::min(width, height));
}

std::vector<Adapter> enumerate_adapters() {
  std::vector<Adapter> adapters;
  int count = SDL_GetNumRenderDrivers();
  for (int index = 0; index < count; ++index) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(index, &info) != 0) continue;
    adapters.push_back({index, info.name, device_type_of_driver(info.name, ""), stated_texture_side(info)});
  }
  return adapters;
}

// The format opaque pictures are kept in: the window's own on the software renderer, whose
// copy into the window otherwise goes through a picture-sized scratch surface to convert each
// pixel (after scaling) every frame; converting once at upload gives the same pixels, as
// scaling treats the four bytes of a pixel alike. Elsewhere the bytes go up as they are.
Uint32 opaque_format_for(SDL_Window* window, bool software) {
  Uint32 format = SDL_GetWindowPixelFormat(window);
  bool eight_bit_channels = SDL_BYTESPERPIXEL(format) == 4 && SDL_BITSPERPIXEL(format) >= 24 &&
                            !SDL_ISPIXELFORMAT_INDEXED(format) && format != SDL_PIXELFORMAT_ARGB2101010;
  return software && eight_bit_channels ? format : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
}

AdapterDescription describe(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  std::string driver = info.name ? info.name : "unknown";
  std::string gl_renderer;
  if (driver == "opengl" && SDL_GL_GetCurrentContext() != nullptr) {
    if (const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) gl_renderer = text;
  }
  std::string name = gl_renderer.empty() ? "SDL " + driver + " renderer" : gl_renderer;
  return {name, driver, device_type_of_driver(driver, gl_renderer)};
}

class SdlRendererLayer final : public DrawingLayer {
 public:
  SdlRendererLayer(SDL_Window* window, SDL_Renderer* renderer, std::uint32_t max_texture_side, Uint32 opaque_format)
      : window_(window),
        renderer_(renderer),
        max_texture_side_(max_texture_side),
        opaque_format_(opaque_format),
        adapter_(describe(renderer)) {
    ImGui_ImplSDL2_InitForSDLRenderer(window_);
    ImGui_ImplSDLRenderer_Init(renderer_);
  }
  ~SdlRendererLayer() override {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    SDL_DestroyRenderer(renderer_);
  }

  std::optional<AdapterDescription> adapter() const override { return adapter_; }
  std::uint32_t max_texture_side() const override { return max_texture_side_; }

  std::expected<void, std::string> upload_font_atlas() override {
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    if (!ImGui_ImplSDLRenderer_CreateFontsTexture())
      return std::unexpected(sdl_failure("could not make the fonts' texture"));
    ImGui::GetIO().Fonts->ClearTexData();
    return {};
  }

  void new_frame() override {
    opaque_copies_.clear();
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
  }

  void render(ImDrawData* draw_data) override {
    SDL_SetRenderDrawColor(renderer_, kClearColour.r, kClearColour.g, kClearColour.b, 255);
    SDL_RenderClear(renderer_);
    ImGui_ImplSDLRenderer_RenderDrawData(draw_data);
  }

  std::expected<RgbaImage, std::string> read_pixels() override {
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0)
      return std::unexpected(sdl_failure("no picture size"));
    RgbaImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), width * 4) != 0) {
      return std::unexpected(sdl_failure("could not read the window's pixels"));
    }
    make_opaque(image);
    return image;
  }

  void present() override { SDL_RenderPresent(renderer_); }

  std::expected<ImTextureID, std::string> create_texture(const RgbaImage& image) override {
    return make_texture(image, SDL_PIXELFORMAT_RGBA32);
  }

  std::expected<ImTextureID, std::string> create_opaque_texture(const RgbaImage& image) override {
    return make_texture(image, opaque_format_);
  }

  std::expected<ImTextureID, std::string> update_texture(ImTextureID id, const RgbaImage& image) override {
    auto* texture = static_cast<SDL_Texture*>(id);
    Uint32 format = 0;
    int width = 0, height = 0;
    SDL_QueryTexture(texture, &format, nullptr, &width, &height);
    if (width == static_cast<int>(image.width) && height == static_cast<int>(image.height)) {
      if (!fill(texture, format, image)) return std::unexpected(sdl_failure("could not fill the texture"));
      return id;
    }
    // The old texture stays until the new one exists, so a failure leaves a usable id.
    auto made = make_texture(image, format);
    if (made) release_texture(id);
    return made;
  }

  void release_texture(ImTextureID id) override { SDL_DestroyTexture(static_cast<SDL_Texture*>(id)); }

  // A plain copy of the texture, as the back-end would draw it but without blending and
  // without going through triangles, which the software renderer draws pixel by pixel.
  void add_opaque_image(ImDrawList& draw_list, ImTextureID id, ImVec2 min, ImVec2 max) override {
    opaque_copies_.push_back({renderer_, static_cast<SDL_Texture*>(id), {min.x, min.y, max.x - min.x, max.y - min.y}});
    draw_list.AddCallback(copy_opaque, &opaque_copies_.back());
    draw_list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  }

 private:
  std::expected<ImTextureID, std::string> make_texture(const RgbaImage& image, Uint32 format) {
    // A texture in another format is filled by converting into its pixels in place.
    int access = format == SDL_PIXELFORMAT_RGBA32 ? SDL_TEXTUREACCESS_STATIC : SDL_TEXTUREACCESS_STREAMING;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, format, access, static_cast<int>(image.width), static_cast<int>(image.height));
    if (texture == nullptr) return std::unexpected(sdl_failure("could not make a texture"));
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (!fill(texture, format, image)) {
      auto failure = sdl_failure("could not fill the texture");
      SDL_DestroyTexture(texture);
      return std::unexpected(failure);
    }
    return static_cast<ImTextureID>(texture);
  }

  // False when SDL could not take the pixels (its error says why).
  static bool fill(SDL_Texture* texture, Uint32 format, const RgbaImage& image) {
    int row = static_cast<int>(image.width * 4);
    if (format == SDL_PIXELFORMAT_RGBA32) return SDL_UpdateTexture(texture, nullptr, image.pixels.data(), row) == 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    int converted = SDL_ConvertPixels(static_cast<int>(image.width), static_cast<int>(image.height),
                                      SDL_PIXELFORMAT_RGBA32, image.pixels.data(), row, format, pixels, pitch);
    SDL_UnlockTexture(texture);
    return converted == 0;
  }

  struct OpaqueCopy {
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    SDL_FRect place;  // in the frame's points
  };

  // Drawn within the clip rectangle of the draw list's command, as the back-end projects it.
  static void copy_opaque(const ImDrawList*, const ImDrawCmd* command) {
    const auto& copy = *static_cast<const OpaqueCopy*>(command->UserCallbackData);
    const ImDrawData& frame = *ImGui::GetDrawData();
    ImVec2 scale = frame.FramebufferScale, origin = frame.DisplayPos;
    const ImVec4& clip = command->ClipRect;
    SDL_Rect clip_rect{static_cast<int>((clip.x - origin.x) * scale.x), static_cast<int>((clip.y - origin.y) * scale.y),
                       static_cast<int>((clip.z - clip.x) * scale.x), static_cast<int>((clip.w - clip.y) * scale.y)};
    if (clip_rect.w <= 0 || clip_rect.h <= 0) return;
    SDL_FRect place{(copy.place.x - origin.x) * scale.x, (copy.place.y - origin.y) * scale.y, copy.place.w * scale.x,
                    copy.place.h * scale.y};
    // Clipping makes the software renderer's copy slower: only where the picture needs it.
    bool inside = place.x >= clip_rect.x && place.y >= clip_rect.y && place.x + place.w <= clip_rect.x + clip_rect.w &&
                  place.y + place.h <= clip_rect.y + clip_rect.h;
    SDL_RenderSetClipRect(copy.renderer, inside ? nullptr : &clip_rect);
    SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopyF(copy.renderer, copy.texture, nullptr, &place);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::deque<OpaqueCopy> opaque_copies_;  // this frame's, where its callbacks point
  std::uint32_t max_texture_side_;
  Uint32 opaque_format_;
  AdapterDescription adapter_;
};

}  // namespace

std::expected<std::unique_ptr<DrawingLayer>, std::string> open_sdl_renderer_layer(SDL_Window* window,
                                                                                  const SoftwareSettings* software) {
  SDL_Renderer* renderer = nullptr;
  std::uint32_t max_side = 0;
  if (software != nullptr) {
    // The window's pixels stay in memory: SDL would otherwise probe OpenGL for them, and
    // software drawing is what runs where OpenGL does not.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::vector<Adapter> adapters = enumerate_adapters();
    auto picked = software->pick_adapter(adapters);
    if (!picked) return std::unexpected(picked.error());
    DeviceRequest request = software->device_request(*picked);
    renderer = SDL_CreateRenderer(window, picked->driver_index, 0);
    if (renderer == nullptr) return std::unexpected(sdl_failure("could not open " + request.label));
    max_side = request.max_texture_side_2d;
  } else {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) return std::unexpected(sdl_failure("could not open the graphics card"));
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    max_side = stated_texture_side(info);
    if (max_side == 0) max_side = std::numeric_limits<std::uint32_t>::max();
  }
  return std::make_unique<SdlRendererLayer>(window, renderer, max_side, opaque_format_for(window, software != nullptr));
}

}  // namespace tavro::ui
