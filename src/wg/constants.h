#pragma once
// Every constant of the tunnel to the relay hub, named once.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavro::wg {

// WireGuard message types: byte 0 of every tunnel datagram, followed by three zero bytes.
enum class MessageType : std::uint8_t {
  HandshakeInitiation = 1,
  HandshakeResponse = 2,
  CookieReply = 3,
  TransportData = 4,
};

inline constexpr std::size_t kMessageHeaderBytes = 4;
inline constexpr std::size_t kInitiationBytes = 148;
inline constexpr std::size_t kResponseBytes = 92;
inline constexpr std::size_t kCookieReplyBytes = 64;
inline constexpr std::size_t kTransportHeaderBytes = 16;
inline constexpr std::size_t kTransportMinBytes = 32;
inline constexpr std::size_t kMacBytes = 16;
inline constexpr std::size_t kNoiseInitiationBytes = 108;
inline constexpr std::size_t kNoiseResponseBytes = 48;
inline constexpr std::size_t kTagBytes = 16;
// Transport plaintexts are padded with zero bytes to a multiple of this.
inline constexpr std::size_t kPaddingMultipleBytes = 16;
// Handshake payloads are read into a buffer of this size.
inline constexpr std::size_t kHandshakePayloadBufferBytes = 64;

// The WireGuard construction and identifier (the Noise prologue), and the mac1 label.
inline constexpr std::string_view kConstruction = "Noise_IKpsk2_25519_ChaChaPoly_BLAKE2s";
inline constexpr std::string_view kIdentifier = "WireGuard v1 zx2c4 Jason@zx2c4.com";
inline constexpr std::string_view kMac1Label = "mac1----";

// The cookie mechanism: a cookie is a 16-byte MAC of the initiator's address under a secret of
// the responder; it travels sealed with XChaCha20-Poly1305 under a key from "cookie--" and the
// responder's public key, and keys the mac2 of the initiator's later messages.
inline constexpr std::string_view kCookieLabel = "cookie--";
inline constexpr std::size_t kCookieBytes = 16;
inline constexpr std::size_t kCookieNonceBytes = 24;
inline constexpr std::size_t kSealedCookieBytes = kCookieNonceBytes + kCookieBytes + kTagBytes;
inline constexpr std::chrono::seconds kCookieSecretLifetime{120};
inline constexpr std::chrono::seconds kCookieLifetime{120};
// More initiations with a valid mac1 than this in one second, or in the second before, put the
// responder under load: then only those with a valid mac2 get key work.
inline constexpr std::uint32_t kUnderLoadInitiationsPerSecond = 20;
// Under load, initiations with a valid mac2 from one IPv4 address: this many a second, in
// bursts of at most kHandshakeBurstPerAddress; at most kRateLimitedAddresses are tracked.
inline constexpr std::uint32_t kHandshakesPerSecondPerAddress = 20;
inline constexpr std::uint32_t kHandshakeBurstPerAddress = 5;
inline constexpr std::size_t kRateLimitedAddresses = 4096;

// TAI64N: 2^62 + 10 + the seconds since 1970, then nanoseconds, both big-endian.
inline constexpr std::size_t kTimestampBytes = 12;
inline constexpr std::uint64_t kTai64Base = 0x400000000000000A;

inline constexpr std::size_t kKeyBytes = 32;

// Session and handshake timers.
inline constexpr std::chrono::seconds kRekeyAfter{120};
inline constexpr std::chrono::seconds kSessionExpiresAfter{180};
inline constexpr std::chrono::seconds kHandshakeTimeout{5};
inline constexpr std::chrono::seconds kInitiationInterval{5};
inline constexpr std::chrono::seconds kHubPingInterval{15};
// Data sent and nothing authenticated received for this long (the keepalive time-out of 10 s and
// the handshake time-out) starts a new handshake.
inline constexpr std::chrono::seconds kKeepaliveTimeout{10};
inline constexpr std::chrono::seconds kNewHandshakeAfterUnanswered = kKeepaliveTimeout + kHandshakeTimeout;
inline constexpr std::uint16_t kDefaultKeepaliveSeconds = 25;

// Transport counters: a session rekeys once it has sent 2^60 packets, sends none from
// 2^64 - 2^13 - 1 on, and refuses received counters from there on.
inline constexpr std::uint64_t kRekeyAfterMessages = std::uint64_t{1} << 60;
inline constexpr std::uint64_t kRejectAfterMessages = ~std::uint64_t{0} - (std::uint64_t{1} << 13);

// The engine's socket and loop: the read time-out is also the timer resolution.
inline constexpr std::chrono::milliseconds kReadTimeout{50};
inline constexpr std::size_t kReceiveBufferBytes = 65'536;
// The socket's buffers in the kernel, as large as the session socket's, so that a burst of
// partner datagrams is not lost before the engine thread gets to it.
inline constexpr int kSocketBufferBytes = 8'388'608;

// The tunnel IPv4 layer.
inline constexpr std::size_t kIpv4HeaderBytes = 20;
inline constexpr std::size_t kUdpHeaderBytes = 8;
inline constexpr std::size_t kIcmpHeaderBytes = 8;
inline constexpr std::uint8_t kIpv4VersionIhl = 0x45;
inline constexpr std::uint8_t kIpv4Version = 4;
inline constexpr std::uint8_t kTimeToLive = 64;
inline constexpr std::uint16_t kDontFragment = 0x4000;
inline constexpr std::uint16_t kMoreFragments = 0x2000;
inline constexpr std::uint16_t kFragmentOffsetMask = 0x1FFF;
inline constexpr std::uint8_t kProtocolIcmp = 1;
inline constexpr std::uint8_t kProtocolUdp = 17;
inline constexpr std::uint8_t kIcmpEchoReply = 0;
inline constexpr std::uint8_t kIcmpEchoRequest = 8;
inline constexpr std::size_t kMaxUdpPayloadBytes = 65'507;

// The hub ping: an ICMP echo request with identifier "FL" and data "TAVRO".
inline constexpr std::string_view kHubPingIdentifier = "FL";
inline constexpr std::string_view kHubPingData = "TAVRO";
inline constexpr std::size_t kHubPingBytes = 13;

// The tunnel configuration text.
inline constexpr std::uint8_t kMinAllowedPrefix = 8;
inline constexpr std::uint8_t kFallbackAllowedPrefix = 16;
// Error texts quote at most this many characters of a private or pre-shared key.
inline constexpr std::size_t kQuotedSecretCharacters = 4;
// A key's text is 44 characters ending in "=". A line without "=" cannot hold it whole, but it
// can hold a key pasted without its padding: a run of this many base64 characters.
inline constexpr std::size_t kKeyLikeRunCharacters = 43;

}  // namespace tavro::wg
