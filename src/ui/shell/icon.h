#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "ui/shell/image.h"

namespace tavro::ui {

// The program's 256 by 256 icon picture as PNG, built into the executable.
std::span<const std::uint8_t> icon_png();

// PNG (or another format stb reads) to 8-bit RGBA; none when it cannot be decoded.
std::optional<RgbaImage> decode_picture_rgba(std::span<const std::uint8_t> encoded);

}  // namespace tavro::ui
