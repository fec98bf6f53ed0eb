#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavro::net {

// The partner's latest decoded picture: 4 bytes a pixel (alpha opaque), rows top-down.
struct RemoteFrame {
  std::vector<std::uint8_t> rgba;
  std::size_t width = 0;
  std::size_t height = 0;
};

}  // namespace tavro::net
