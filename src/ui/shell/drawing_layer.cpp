#include "ui/shell/drawing_layer.h"

namespace tavro::ui {

std::uint32_t prepare_window_for(const DrawingLayerChoice& choice) {
  if (!std::holds_alternative<OpenGlLayer>(choice)) return 0;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  return SDL_WINDOW_OPENGL;
}

std::expected<std::unique_ptr<DrawingLayer>, std::string> open_drawing_layer(SDL_Window* window,
                                                                             const DrawingLayerChoice& choice) {
  if (const auto* software = std::get_if<SoftwareLayer>(&choice))
    return open_sdl_renderer_layer(window, &software->settings);
  if (std::holds_alternative<OpenGlLayer>(choice)) return open_opengl_layer(window);
  return open_sdl_renderer_layer(window, nullptr);
}

}  // namespace tavro::ui
