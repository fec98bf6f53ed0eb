#include "ui/shell/gui_context.h"

#include <algorithm>
#include <utility>

#include "ui/shell/drawing_layer.h"

namespace tavro::ui {

GuiContext::GuiContext(DrawingLayer& layer, std::shared_ptr<WakeUp> wake_up, Now now)
    : layer_(layer), wake_up_(std::move(wake_up)), now_(std::move(now)) {}

void GuiContext::request_repaint() { next_frame_at_ = now_(); }

void GuiContext::request_repaint_after(std::chrono::milliseconds delay) {
  Clock::time_point at = now_() + delay;
  next_frame_at_ = next_frame_at_ ? std::min(*next_frame_at_, at) : at;
}

RepaintCallback GuiContext::repaint_callback() const { return make_repaint_callback(wake_up_); }

void GuiContext::set_inner_size(float width, float height) { commands_.inner_size = ImVec2(width, height); }

void GuiContext::set_full_screen(bool on) { commands_.full_screen = on; }

void GuiContext::close() { commands_.close = true; }

void GuiContext::take_screenshot(ScreenshotAction action) { commands_.screenshot = std::move(action); }

std::optional<std::string> GuiContext::texture_size_error(const RgbaImage& image) const {
  std::uint32_t max_side = layer_.max_texture_side();
  if (image.width == 0 || image.height == 0 || image.pixels.size() != std::size_t{image.width} * image.height * 4) {
    return "a texture needs a whole picture of at least one pixel";
  }
  if (image.width <= max_side && image.height <= max_side) return std::nullopt;
  return "a texture of " + std::to_string(image.width) + " by " + std::to_string(image.height) +
         " pixels is larger than the drawing device allows (" + std::to_string(max_side) + ")";
}

std::expected<ImTextureID, std::string> GuiContext::create_texture(const RgbaImage& image) {
  if (auto error = texture_size_error(image)) return std::unexpected(*error);
  return layer_.create_texture(image);
}

std::expected<ImTextureID, std::string> GuiContext::create_opaque_texture(const RgbaImage& image) {
  if (auto error = texture_size_error(image)) return std::unexpected(*error);
  return layer_.create_opaque_texture(image);
}

std::expected<ImTextureID, std::string> GuiContext::update_texture(ImTextureID texture, const RgbaImage& image) {
  if (auto error = texture_size_error(image)) return std::unexpected(*error);
  return layer_.update_texture(texture, image);
}

void GuiContext::release_texture(ImTextureID texture) { layer_.release_texture(texture); }

void GuiContext::add_opaque_image(ImDrawList& draw_list, ImTextureID texture, ImVec2 min, ImVec2 max) {
  layer_.add_opaque_image(draw_list, texture, min, max);
}

std::optional<ImTextureID> GuiContext::kept_texture(const std::string& name) const {
  auto found = kept_textures_.find(name);
  if (found == kept_textures_.end()) return std::nullopt;
  return found->second;
}

void GuiContext::keep_texture(const std::string& name, ImTextureID texture) { kept_textures_[name] = texture; }

std::optional<AdapterDescription> GuiContext::adapter() const { return layer_.adapter(); }

WindowCommands GuiContext::take_commands() { return std::exchange(commands_, WindowCommands{}); }

}  // namespace tavro::ui
