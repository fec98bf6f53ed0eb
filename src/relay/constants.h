#pragma once
// Every constant of the relay client, named once.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavro::relay {

// The network of the tunnel addresses the relay service gives out.
inline constexpr std::string_view kRelayNetworkText = "10.10.0.0/16";

// The relay service. The name is reserved and never resolves on the internet: no public relay
// service exists, so a user runs their own or imports the settings of their own hub.
inline constexpr std::string_view kRelayServiceUrl = "https://relay.tavro.invalid";

// The hub when an enrollment reply names none: a documentation address that is never routed.
inline constexpr std::string_view kDefaultHubEndpoint = "198.51.100.240:51824";
// BLAKE2s-256 of kBuiltInHubKeyLabel, read as an X25519 u-coordinate (top bit clear), the first
// such hash that lies on the curve. It is a point nobody chose a scalar for: its private half
// would take a discrete logarithm to find, so no hub can answer under it.
inline constexpr std::string_view kBuiltInHubKeyLabel = "TAVRO built-in relay hub key, no private half";
inline constexpr std::string_view kBuiltInHubPublicKey = "jk8/1SeINppGdAgreOoG9AaESR0TTEq+9R4Ux+iUdQg=";

// A PC in the hub's own local network reaches the hub there first.
inline constexpr std::string_view kHubLanNetworkText = "172.31.224.0/24";
inline constexpr std::string_view kHubLanEndpoint = "172.31.224.1:51820";

// The HTTP client.
inline constexpr std::string_view kUserAgent = "TAVRO";
inline constexpr std::chrono::seconds kRequestTimeout{15};
inline constexpr std::size_t kMaxReplyBytes = 65'536;
inline constexpr std::uint16_t kHttpNoContent = 204;
inline constexpr std::uint16_t kHttpFirstError = 400;

// The relay thread.
inline constexpr std::chrono::milliseconds kCommandWait{250};
inline constexpr std::chrono::seconds kTunnelUpWithin{180};

// Enrollment: requests in one enrollment, the back-off and the wait after a 429.
inline constexpr int kMaxEnrollRequests = 3;
inline constexpr std::uint32_t kBackoffExponentCap = 5;
inline constexpr std::chrono::seconds kMaxBackoff{30};
inline constexpr std::chrono::seconds kTooManyRequestsDelay{60};

// A connect request that finds this PC's own tunnel down is asked once more after this pause.
inline constexpr std::chrono::seconds kNotConnectedPause{3};

// Partner IDs are nine decimal digits.
inline constexpr std::size_t kPartnerIdDigits = 9;

// The state files in the data folder.
inline constexpr std::string_view kLockFileName = "relay.lock";
inline constexpr std::string_view kConfigFileName = "relay-v2.dat";
inline constexpr std::string_view kDeviceFileName = "relay-device.dat";
inline constexpr std::string_view kOldConfigFileName = "relay.dat";
inline constexpr std::string_view kOldTokenFileName = "relay-token.dat";
// Far above what a sealed configuration or device identity takes.
inline constexpr std::size_t kMaxStateFileBytes = 1 << 20;

}  // namespace tavro::relay
