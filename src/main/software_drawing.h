#pragma once
// The software renderer's choice of adapter and its device request.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "ui/shell/adapter.h"

namespace tavro {

inline constexpr const char* kNoAdapterText = "no drawing adapter at all";
inline constexpr const char* kSoftwareDeviceLabel = "TAVRO software device";
inline constexpr std::uint32_t kSoftwareTextureSideCap = 8192;

// The first CPU adapter; else the first adapter; the error only for an empty list.
std::expected<ui::Adapter, std::string> pick_software_adapter(std::span<const ui::Adapter> adapters);

// The lowest preset of limits, with the adapter's own largest texture side capped at 8192
// (an adapter that states no limit gets the cap).
ui::DeviceRequest software_device_descriptor(const ui::Adapter& adapter);

// The software renderer's settings for the window shell.
ui::SoftwareSettings software_renderer_settings();

}  // namespace tavro
