#pragma once
// Files built into the executable (cmake/embed.cmake).
#include <cstdint>
#include <span>

#define TAVRO_DECLARE_EMBEDDED(name)                     \
  extern "C" const std::uint8_t tavro_embedded_##name[]; \
  extern "C" const std::uint8_t tavro_embedded_##name##_end[];

TAVRO_DECLARE_EMBEDDED(icon_png)
TAVRO_DECLARE_EMBEDDED(font_sans)
TAVRO_DECLARE_EMBEDDED(font_sans_bold)
TAVRO_DECLARE_EMBEDDED(font_mono)
TAVRO_DECLARE_EMBEDDED(font_mono_bold)
TAVRO_DECLARE_EMBEDDED(font_symbols)

#define TAVRO_EMBEDDED(name) std::span<const std::uint8_t>(tavro_embedded_##name, tavro_embedded_##name##_end)
