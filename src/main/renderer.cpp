#include "main/renderer.h"

namespace tavro {
namespace {
constexpr std::array<std::string_view, 3> kShortNames = {"card", "software", "opengl"};
constexpr std::array<std::string_view, 3> kLongNames = {"graphics card", "software drawing", "OpenGL"};
}  // namespace

std::string_view short_name(Renderer renderer) { return kShortNames[static_cast<std::size_t>(renderer)]; }

std::string_view long_name(Renderer renderer) { return kLongNames[static_cast<std::size_t>(renderer)]; }

std::optional<Renderer> renderer_from_short_name(std::string_view name) {
  for (Renderer renderer : kRenderersInOrder) {
    if (short_name(renderer) == name) return renderer;
  }
  return std::nullopt;
}

}  // namespace tavro
