#pragma once
// Where an absolute pointer move lands: picture fractions to the 0..65535 absolute units of the
// injected pointer, and those to a pixel of the primary monitor.
#include <cstddef>
#include <cstdint>

namespace tavro::platform {

inline constexpr std::uint16_t kAbsolutePointerMax = 65535;

// Negative values and NaN become 0, values above 1 become 1.
float bounded_fraction(float fraction);

// The bounded fraction times 65535 in single precision, truncated toward zero.
std::uint16_t absolute_coordinate(float fraction);

// The pixel an absolute coordinate addresses on a monitor side of extent pixels from origin.
int monitor_pixel(std::uint16_t coordinate, int origin, std::size_t extent);

}  // namespace tavro::platform
