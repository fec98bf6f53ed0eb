#include "ui/shell/adapter.h"

#include <array>

namespace tavro::ui {

std::string_view device_type_short_name(DeviceType type) {
  static constexpr std::array<std::string_view, 5> kNames = {"DiscreteGpu", "IntegratedGpu", "VirtualGpu", "Cpu",
                                                             "Other"};
  return kNames[static_cast<std::size_t>(type)];
}

DeviceType device_type_of_driver(std::string_view driver_name, std::string_view gl_renderer) {
  if (driver_name == "software") return DeviceType::Cpu;
  // Mesa's rasterisers run on the CPU; of real cards GL does not say discrete or integrated.
  for (std::string_view cpu_rasteriser : {"llvmpipe", "softpipe", "swrast"}) {
    if (gl_renderer.find(cpu_rasteriser) != std::string_view::npos) return DeviceType::Cpu;
  }
  return DeviceType::Other;
}

}  // namespace tavro::ui
