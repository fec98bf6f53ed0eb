#include "platform/wheel_steps.h"

namespace tavro::platform {

WheelSteps wheel_steps(int carried, std::int16_t delta) {
  if ((carried > 0 && delta < 0) || (carried < 0 && delta > 0)) carried = 0;
  int total = carried + delta;
  return {.notches = total / kWheelUnitsPerNotch, .remainder = total % kWheelUnitsPerNotch};
}

}  // namespace tavro::platform
