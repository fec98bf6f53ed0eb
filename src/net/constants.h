#pragma once
// Every constant of the partner wire protocol, named once.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavro::net {

// Datagram kinds: the first byte of every partner datagram.
enum class DatagramKind : std::uint8_t {
  HandshakeInit = 0x01,
  HandshakeResponse = 0x02,
  TransportPacket = 0x04,
  Probe = 0x10,
  ProbeReply = 0x11,
};

inline constexpr std::size_t kProbeBytes = 5;
inline constexpr std::size_t kProbeReplyBytes = 37;
inline constexpr std::size_t kHandshakeInitHeaderBytes = 8;
inline constexpr std::size_t kHandshakeInitMinBytes = 9;
inline constexpr std::size_t kHandshakeResponseHeaderBytes = 12;
inline constexpr std::size_t kHandshakeResponseMinBytes = 13;
inline constexpr std::size_t kTransportHeaderBytes = 16;
inline constexpr std::size_t kTransportTagBytes = 16;
inline constexpr std::size_t kTransportPacketMinBytes = kTransportHeaderBytes + kTransportTagBytes;

// The Noise limit of 65535 bytes a transport message, less the tag.
inline constexpr std::size_t kMaxInnerMessageBytes = 65519;

// Noise parameters of the partner session; the prologue is empty.
inline constexpr std::string_view kPartnerProtocolName = "Noise_IKpsk2_25519_ChaChaPoly_BLAKE2s";
// Handshake messages are written into, and payloads read into, buffers of this size.
inline constexpr std::size_t kHandshakeBufferBytes = 256;
inline constexpr std::size_t kInitPayloadBytes = 12;
inline constexpr std::size_t kInitPayloadMinBytes = 4;

// Inner message kinds: the first byte of a transport packet's plaintext.
enum class InnerKind : std::uint8_t {
  ScreenChunk = 1,
  Input = 2,
  Chat = 3,
  Bye = 4,
  Keepalive = 5,
  Hello = 6,
  ChatAck = 7,
};

inline constexpr std::size_t kScreenChunkHeaderBytes = 9;
inline constexpr std::size_t kScreenChunkMinBytes = 10;
inline constexpr std::size_t kChatMessageMinBytes = 5;
inline constexpr std::size_t kChatAckBytes = 5;
inline constexpr std::size_t kSignalMessageBytes = 1;
inline constexpr std::size_t kInputMessageMinBytes = 2;
// A screen chunk carries at most this many JPEG bytes as sent.
inline constexpr std::size_t kChunkBytes = 1150;

// InputMessage event kinds and their whole message lengths.
enum class InputEventKind : std::uint8_t { PointerMove = 0, Button = 1, Wheel = 2, Key = 3 };
inline constexpr std::size_t kPointerMoveMessageBytes = 10;
inline constexpr std::size_t kButtonMessageBytes = 4;
inline constexpr std::size_t kWheelMessageBytes = 4;
inline constexpr std::size_t kKeyMessageBytes = 5;

// Screen streaming, sending side.
inline constexpr std::uint32_t kScreenMaxWidthPixels = 1600;
inline constexpr std::uint32_t kScreenMaxHeightPixels = 900;
inline constexpr int kScreenJpegQuality = 60;
inline constexpr std::chrono::milliseconds kScreenCycle{100};
// A picture that could not go out (it did not encode) is tried again, unchanged, once this
// much has passed since the try.
inline constexpr std::chrono::seconds kUnchangedPictureResendAfter{1};
// A picture that went out is repeated while it stays on the screen, one copy over the ten
// cycles of each second after the send, a tenth of its chunks each cycle. The first copy
// begins once the picture has stayed this many cycles, so a screen that changes every few
// cycles (typing, scrolling) pays for no copies; it is spread over the rest of its second.
inline constexpr std::size_t kCycleSharesPerCopy = 10;
inline constexpr std::size_t kStillCyclesBeforeCopies = 3;
// The last send counts as this long before the sender starts, so the first picture always goes.
inline constexpr std::chrono::seconds kSenderStartLastSendAge{5};
inline constexpr std::size_t kChunksBeforePause = 48;
inline constexpr std::chrono::milliseconds kChunkBurstPause{1};

// Screen streaming, receiving side: what one partner's frames may cost us.
inline constexpr std::size_t kMaxPendingFrames = 8;
inline constexpr std::size_t kMaxFrameChunks = 4096;
inline constexpr std::size_t kMaxFrameBytes = 8 * 1024 * 1024;
// Senders scale to 1600x900; a picture larger than this, or with more scans, is not decoded.
inline constexpr std::size_t kMaxDecodedSidePixels = 2048;
inline constexpr int kMaxDecodedScans = 4;
inline constexpr std::size_t kMaxDecodeMemoryBytes = 512 * 1024 * 1024;

// The session socket and its loop.
inline constexpr std::uint16_t kFirstSessionPort = 51820;
inline constexpr std::uint16_t kSessionPortLimit = 51830;  // ports below this are tried, then any
inline constexpr std::uint16_t kDefaultPartnerPort = 51820;
inline constexpr std::uint16_t kFirstProbePort = 51820;
inline constexpr std::uint16_t kLastProbePort = 51823;
inline constexpr int kSocketBufferBytes = 8'388'608;
inline constexpr std::size_t kReceiveBufferBytes = 65'536;
inline constexpr std::chrono::milliseconds kSocketReadTimeout{15};

// The search.
inline constexpr std::chrono::milliseconds kProbeInterval{400};
inline constexpr std::chrono::seconds kSearchDeadline{6};
inline constexpr std::chrono::seconds kSearchAfterRelayAddress{8};
inline constexpr std::chrono::seconds kSearchWhileLookupPending{16};
inline constexpr std::chrono::seconds kTunnelUpWithin{180};
inline constexpr std::string_view kRelayNetwork = "10.10.0.0/16";
inline constexpr std::size_t kReplyPortsLimit = 256;

// The session.
inline constexpr std::chrono::seconds kHandshakeAnswerTimeout{6};
inline constexpr std::chrono::seconds kUnconfirmedSessionTimeout{6};
inline constexpr std::chrono::seconds kSessionLostAfter{12};
inline constexpr std::chrono::seconds kKeepaliveAfter{1};
inline constexpr std::chrono::milliseconds kChatResendAfter{500};
inline constexpr int kByeRepeats = 3;
// The hello goes as often: a lost one would leave the partner's screen waiting for the next
// keepalive, a second later, or its unconfirmed session running out.
inline constexpr int kHelloRepeats = 3;
// The supporter's first handshake message goes again, byte for byte, while no answer came.
inline constexpr std::chrono::seconds kHandshakeInitRepeatAfter{1};

// Copies of a key or button event, after its first send. The early ones are a loop turn
// (15 ms) and more apart, so that one short burst of loss rarely takes two; they all go before
// any later event, so in quick typing they share its instant. A release goes again later too:
// after 150 ms, in an instant of its own and before a desktop's shortest repeat delay (250 ms),
// and over the next seconds, past a short cut of the link: a longer one ends in the partner's
// release after its silence.
inline constexpr std::chrono::milliseconds kInputCopySpacing{25};
inline constexpr std::size_t kEarlyInputCopies = 2;
inline constexpr std::chrono::milliseconds kLateReleaseCopiesAfter[] = {
    std::chrono::milliseconds{150}, std::chrono::milliseconds{500}, std::chrono::milliseconds{1000},
    std::chrono::milliseconds{2000}, std::chrono::milliseconds{3000}};
// The partner releases what the supporter holds down when nothing has come for this long.
inline constexpr std::chrono::seconds kReleaseHeldInputAfterSilence{2};
// While the supporter holds a key or button down, its keepalives come this often, so one lost
// keepalive does not make the partner let go.
inline constexpr std::chrono::milliseconds kKeepaliveWhileHoldingAfter{500};

// Wrong-password lock-out.
inline constexpr std::uint32_t kFailuresBeforeLockout = 3;
inline constexpr std::chrono::seconds kFirstLockout{60};
inline constexpr int kLockoutMaxDoublings = 6;
inline constexpr std::chrono::seconds kLongestLockout{3600};
inline constexpr std::size_t kLockoutTableLimit = 1024;

// Work for senders nobody has authenticated, counted in any one-second span: first handshake
// messages read (per source IP address and in all; the rest are dropped before any
// cryptography) and probe replies sent (per destination IP address).
inline constexpr std::chrono::seconds kRateSpan{1};
inline constexpr std::size_t kHandshakeInitsPerAddressPerSecond = 10;
inline constexpr std::size_t kHandshakeInitsPerSecond = 100;
inline constexpr std::size_t kProbeRepliesPerAddressPerSecond = 20;
inline constexpr std::size_t kRateTableLimit = 1024;  // addresses tracked by one limit

// Bounds on what a partner can make this PC keep.
inline constexpr std::size_t kMaxChatTextBytes = 4000;
// The longest chat this PC sends: one ChatMessage fits one tunnel packet of the relay's
// 1420-byte MTU, where nothing fragments. The UI refuses longer texts; the session drops them.
inline constexpr std::size_t kMaxSentChatTextBytes = 1355;
inline constexpr std::size_t kMaxChatLogLines = 1000;
inline constexpr std::size_t kMaxSeenChatIds = 1000;
inline constexpr std::size_t kMaxUnackedChats = 1000;

}  // namespace tavro::net
