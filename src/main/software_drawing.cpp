#include "main/software_drawing.h"

#include <algorithm>

namespace tavro {

std::expected<ui::Adapter, std::string> pick_software_adapter(std::span<const ui::Adapter> adapters) {
  if (adapters.empty()) return std::unexpected(std::string(kNoAdapterText));
  auto cpu = std::ranges::find(adapters, ui::DeviceType::Cpu, &ui::Adapter::device_type);
  return cpu != adapters.end() ? *cpu : adapters.front();
}

ui::DeviceRequest software_device_descriptor(const ui::Adapter& adapter) {
  ui::DeviceRequest request;
  request.label = kSoftwareDeviceLabel;
  request.max_texture_side_2d = adapter.max_texture_side == 0
                                    ? kSoftwareTextureSideCap
                                    : std::min(adapter.max_texture_side, kSoftwareTextureSideCap);
  return request;
}

ui::SoftwareSettings software_renderer_settings() { return {pick_software_adapter, software_device_descriptor}; }

}  // namespace tavro
