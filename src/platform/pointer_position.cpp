#include "platform/pointer_position.h"

#include <cmath>

namespace tavro::platform {

float bounded_fraction(float fraction) {
  if (std::isnan(fraction) || fraction < 0.0f) return 0.0f;
  if (fraction > 1.0f) return 1.0f;
  return fraction;
}

std::uint16_t absolute_coordinate(float fraction) {
  return static_cast<std::uint16_t>(bounded_fraction(fraction) * static_cast<float>(kAbsolutePointerMax));
}

int monitor_pixel(std::uint16_t coordinate, int origin, std::size_t extent) {
  // Absolute units divide the side into 65536 steps, so 65535 lands on the last pixel.
  return origin + static_cast<int>((static_cast<std::uint64_t>(coordinate) * extent) >> 16);
}

}  // namespace tavro::platform
