#pragma once
// The native window and its event loop: SDL2 with Dear ImGui on one of the drawing layers.
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "ui/shell/drawing_layer.h"
#include "ui/shell/gui_context.h"
#include "ui/shell/image.h"

namespace tavro::ui {

struct WindowOptions {
  std::string application_name;
  std::string title;
  ImVec2 inner_size;
  ImVec2 min_inner_size;
  RgbaImage icon;
};

class Application {
 public:
  virtual ~Application() = default;
  // One frame: called by the loop on the GUI thread between ImGui's NewFrame and Render.
  virtual void update(GuiContext& context) = 0;
};

// Builds the application on the GUI thread once the window and its layer are up.
using ApplicationCreator = std::function<std::unique_ptr<Application>(GuiContext& context)>;

// Opens the window, runs frames until it is closed, drops the application and returns.
// A window or drawing-layer failure gives its text. Frames are drawn on input, on a
// RepaintCallback and at the deadlines the application asks for; otherwise the loop sleeps.
std::expected<void, std::string> run_window_shell(const WindowOptions& options, const DrawingLayerChoice& layer,
                                                  const ApplicationCreator& create);

}  // namespace tavro::ui
