#include "ui/shell/icon.h"

#include <stb_image.h>

#include <cstring>
#include <limits>

#include "ui/shell/embedded.h"

namespace tavro::ui {

std::span<const std::uint8_t> icon_png() { return TAVRO_EMBEDDED(icon_png); }

std::optional<RgbaImage> decode_picture_rgba(std::span<const std::uint8_t> encoded) {
  if (encoded.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(encoded.data(), static_cast<int>(encoded.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  RgbaImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                  std::vector<std::uint8_t>(pixels, pixels + static_cast<std::size_t>(width) * height * 4)};
  stbi_image_free(pixels);
  return image;
}

}  // namespace tavro::ui
