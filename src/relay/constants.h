#pragma once
#include <string_view>

namespace tavro::relay {

// The network of the tunnel addresses the relay service gives out.
inline constexpr std::string_view kRelayNetworkText = "10.10.0.0/16";

}  // namespace tavro::relay
