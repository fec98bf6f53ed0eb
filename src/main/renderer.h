#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace tavro {

// The window process's drawing back-end, tried in this order.
enum class Renderer { Card, Software, Opengl };

inline constexpr std::array<Renderer, 3> kRenderersInOrder = {Renderer::Card, Renderer::Software, Renderer::Opengl};

// "card", "software", "opengl": command line, ready file, test list.
std::string_view short_name(Renderer renderer);
// "graphics card", "software drawing", "OpenGL": log lines and boxes.
std::string_view long_name(Renderer renderer);
// Exactly one of the short names, else none.
std::optional<Renderer> renderer_from_short_name(std::string_view name);

}  // namespace tavro
