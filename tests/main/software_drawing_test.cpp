#include "main/software_drawing.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro {
namespace {

using ui::Adapter;
using ui::DeviceType;

Adapter adapter(const char* name, DeviceType type, std::uint32_t max_side = 0) { return {0, name, type, max_side}; }

TEST(PickSoftwareAdapter, PrefersTheFirstCpuAdapterElseTheFirstOne) {
  struct Case {
    std::vector<Adapter> adapters;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{adapter("integrated", DeviceType::IntegratedGpu), adapter("cpu", DeviceType::Cpu)}, "cpu"},
      {{adapter("integrated", DeviceType::IntegratedGpu), adapter("discrete", DeviceType::DiscreteGpu)}, "integrated"},
      {{adapter("cpu one", DeviceType::Cpu), adapter("cpu two", DeviceType::Cpu)}, "cpu one"},
      {{adapter("other", DeviceType::Other), adapter("virtual", DeviceType::VirtualGpu),
        adapter("cpu", DeviceType::Cpu)},
       "cpu"},
      {{adapter("only", DeviceType::Other)}, "only"},
  };
  for (const Case& c : cases) {
    auto picked = pick_software_adapter(c.adapters);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->name, c.expected);
  }
}

TEST(PickSoftwareAdapter, NoAdapterAtAll) {
  auto picked = pick_software_adapter({});
  ASSERT_FALSE(picked.has_value());
  EXPECT_EQ(picked.error(), "no drawing adapter at all");
}

TEST(SoftwareDeviceDescriptor, AsksForTheAdaptersTextureSideUpTo8192) {
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {{16384, 8192}, {8192, 8192}, {8193, 8192},
                                                                      {4096, 4096},  {2048, 2048}, {0, 8192}};
  for (auto [stated, asked] : cases) {
    ui::DeviceRequest request = software_device_descriptor(adapter("cpu", DeviceType::Cpu, stated));
    EXPECT_EQ(request.max_texture_side_2d, asked) << stated;
    EXPECT_EQ(request.label, "TAVRO software device");
  }
}

TEST(SoftwareDeviceDescriptor, KeepsTheLowestPresetLimits) {
  ui::DeviceRequest request = software_device_descriptor(adapter("cpu", DeviceType::Cpu, 4096));
  EXPECT_EQ(request.max_storage_buffers_per_stage, 0u);
  EXPECT_EQ(request.max_storage_textures_per_stage, 0u);
  EXPECT_EQ(request.max_compute_invocations, 0u);
  EXPECT_EQ(request.max_uniform_buffers_per_stage, 11u);
  EXPECT_EQ(request.max_vertex_buffer_stride, 255u);
}

TEST(DeviceTypeOfDriver, CpuRasterisersCountAsCpu) {
  struct Case {
    const char* driver;
    const char* gl_renderer;
    DeviceType expected;
  };
  const std::vector<Case> cases = {
      {"software", "", DeviceType::Cpu},       {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", DeviceType::Cpu},
      {"opengl", "softpipe", DeviceType::Cpu}, {"opengl", "Mesa Intel(R) UHD Graphics 620", DeviceType::Other},
      {"opengles2", "", DeviceType::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::device_type_of_driver(c.driver, c.gl_renderer), c.expected) << c.driver;
}

}  // namespace
}  // namespace tavro
