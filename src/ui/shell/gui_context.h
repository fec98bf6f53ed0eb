#pragma once
// What the application sees of the window shell: repaint requests, window commands
// (carried out after the frame), textures, and the adapter in use.
#include <imgui.h>

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ui/decide/frame_input.h"
#include "ui/shell/adapter.h"
#include "ui/shell/image.h"
#include "ui/shell/repaint.h"

namespace tavro::ui {

class DrawingLayer;

// Run once with the window's picture, after the frame it was asked in has been drawn.
using ScreenshotAction = std::function<void(const RgbaImage&)>;

struct WindowCommands {
  std::optional<ImVec2> inner_size;
  std::optional<bool> full_screen;
  bool close = false;
  ScreenshotAction screenshot;
};

class GuiContext {
 public:
  using Clock = std::chrono::steady_clock;
  // What repaint requests are timed by: the monotonic clock, or a test's manual one.
  using Now = std::function<Clock::time_point()>;

  GuiContext(DrawingLayer& layer, std::shared_ptr<WakeUp> wake_up, Now now = Clock::now);

  // GUI thread only.
  void request_repaint();
  void request_repaint_after(std::chrono::milliseconds delay);
  // For other threads.
  RepaintCallback repaint_callback() const;

  void set_inner_size(float width, float height);
  void set_full_screen(bool on);
  void close();
  void take_screenshot(ScreenshotAction action);

  // Textures with linear filtering; a picture wider or higher than the drawing device
  // allows is refused with a text.
  std::expected<ImTextureID, std::string> create_texture(const RgbaImage& image);
  // For a picture whose every pixel is opaque.
  std::expected<ImTextureID, std::string> create_opaque_texture(const RgbaImage& image);
  std::expected<ImTextureID, std::string> update_texture(ImTextureID texture, const RgbaImage& image);
  void release_texture(ImTextureID texture);
  // Draws a texture of opaque pixels without blending (the drawing layer knows how).
  void add_opaque_image(ImDrawList& draw_list, ImTextureID texture, ImVec2 min, ImVec2 max);

  // Textures kept for the context's life under a name (made once, on first use).
  std::optional<ImTextureID> kept_texture(const std::string& name) const;
  void keep_texture(const std::string& name, ImTextureID texture);

  // The adapter of the GPU-layer renderers; none with OpenGL.
  std::optional<AdapterDescription> adapter() const;

  // This frame's input events in their order, as the shell recorded them.
  const FrameInput& frame_input() const { return frame_input_; }
  // Whether the window really is in full screen now (not only asked to be).
  bool window_full_screen() const { return window_full_screen_; }

  // The shell's side.
  WindowCommands take_commands();
  std::optional<Clock::time_point> next_frame_at() const { return next_frame_at_; }
  void forget_repaint_requests() { next_frame_at_.reset(); }
  void begin_frame(FrameInput input, bool window_full_screen) {
    frame_input_ = std::move(input);
    window_full_screen_ = window_full_screen;
  }

 private:
  std::optional<std::string> texture_size_error(const RgbaImage& image) const;

  DrawingLayer& layer_;
  std::shared_ptr<WakeUp> wake_up_;
  Now now_;
  std::optional<Clock::time_point> next_frame_at_;
  WindowCommands commands_;
  std::map<std::string, ImTextureID, std::less<>> kept_textures_;
  FrameInput frame_input_;
  bool window_full_screen_ = false;
};

}  // namespace tavro::ui
