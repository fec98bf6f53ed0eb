#pragma once
// Windows virtual-key codes as the partner sends them, and the X keysyms they are injected as.
#include <cstdint>
#include <optional>

namespace tavro::platform {

// The keysym a code is injected as; none for codes the partner's view never sends.
std::optional<std::uint32_t> keysym_for_virtual_key(std::uint16_t vk);

}  // namespace tavro::platform
