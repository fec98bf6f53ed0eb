#pragma once
// A drawing layer that draws nothing and counts the textures it is asked for and gives up.
#include <functional>

#include "ui/shell/drawing_layer.h"

namespace tavro::ui {

class NoDrawingLayer final : public DrawingLayer {
 public:
  explicit NoDrawingLayer(std::uint32_t max_side) : max_side_(max_side) {}
  std::optional<AdapterDescription> adapter() const override { return std::nullopt; }
  std::uint32_t max_texture_side() const override { return max_side_; }
  std::expected<void, std::string> upload_font_atlas() override {
    ++font_uploads;
    return {};
  }
  void new_frame() override {}
  void render(ImDrawData*) override {}
  std::expected<RgbaImage, std::string> read_pixels() override { return RgbaImage{}; }
  void present() override {}
  std::expected<ImTextureID, std::string> create_texture(const RgbaImage&) override {
    if (on_upload) on_upload();
    ++textures_made;
    return reinterpret_cast<ImTextureID>(textures_made);
  }
  std::expected<ImTextureID, std::string> update_texture(ImTextureID id, const RgbaImage&) override {
    if (on_upload) on_upload();
    ++textures_updated;
    return id;
  }
  void release_texture(ImTextureID) override { ++textures_released; }

  std::function<void()> on_upload;  // runs as a texture is made or updated
  std::uintptr_t textures_made = 0;
  int textures_updated = 0;
  int textures_released = 0;
  int font_uploads = 0;

 private:
  std::uint32_t max_side_;
};

}  // namespace tavro::ui
