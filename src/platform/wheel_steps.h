#pragma once
// The X pointer has no wheel amount, only notch buttons: Windows wheel units are turned into
// whole notches of 120, and what is left over waits for the next turn in the same direction.
#include <cstdint>

namespace tavro::platform {

inline constexpr int kWheelUnitsPerNotch = 120;

struct WheelSteps {
  int notches = 0;    // positive: away from the user
  int remainder = 0;  // units carried to the next turn
  friend bool operator==(const WheelSteps&, const WheelSteps&) = default;
};

// A turn against the direction of the carried units drops them first.
WheelSteps wheel_steps(int carried, std::int16_t delta);

}  // namespace tavro::platform
