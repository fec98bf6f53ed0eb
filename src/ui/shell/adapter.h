#pragma once
// What the window process asks of a drawing layer that runs on a graphics adapter.
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tavro::ui {

enum class DeviceType { DiscreteGpu, IntegratedGpu, VirtualGpu, Cpu, Other };

// "DiscreteGpu", "IntegratedGpu", "VirtualGpu", "Cpu", "Other".
std::string_view device_type_short_name(DeviceType type);

// One render driver of the window shell, seen as an adapter.
struct Adapter {
  int driver_index = -1;
  std::string name;
  DeviceType device_type = DeviceType::Other;
  // The largest 2D texture side the driver states; 0 when it states none.
  std::uint32_t max_texture_side = 0;
};

// The device asked of an adapter. The limits past the texture side are fixed by the lowest
// preset and only kept for the record: nothing here draws with storage or compute.
struct DeviceRequest {
  std::string label;
  std::uint32_t max_texture_side_2d = 0;
  std::uint32_t max_storage_buffers_per_stage = 0;
  std::uint32_t max_storage_textures_per_stage = 0;
  std::uint32_t max_compute_invocations = 0;
  std::uint32_t max_uniform_buffers_per_stage = 11;
  std::uint32_t max_vertex_buffer_stride = 255;
};

// Classifies an SDL render driver by its name and, for GL drivers, the GL renderer string.
DeviceType device_type_of_driver(std::string_view driver_name, std::string_view gl_renderer);

using AdapterPicker = std::function<std::expected<Adapter, std::string>(std::span<const Adapter>)>;
using DeviceRequester = std::function<DeviceRequest(const Adapter&)>;

// The software renderer's settings, handed in by the window process.
struct SoftwareSettings {
  AdapterPicker pick_adapter;
  DeviceRequester device_request;
};

// The adapter as the window process logs it: "drawing with {name} ({api}, {device type})".
struct AdapterDescription {
  std::string name;
  std::string api;
  DeviceType device_type = DeviceType::Other;
};

}  // namespace tavro::ui
