#pragma once
// The desktop agent's pipe protocol, both sides: a verdict byte first, then capture requests
// [1][max width u32][max height u32] answered by [0] or [1][width u32][height u32][RGB bytes],
// and input requests [2][kind u8][8 payload bytes] without an answer. Little-endian.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "helper/constants.h"
#include "platform/input_event.h"
#include "platform/rgb_frame.h"

namespace tavro::helper {

using CaptureRequestBytes = std::array<std::uint8_t, kCaptureRequestBytes>;
using InputRequestBytes = std::array<std::uint8_t, kInputRequestBytes>;
using InputPayload = std::span<const std::uint8_t, kInputPayloadBytes>;

CaptureRequestBytes encode_capture_request(std::uint32_t max_width, std::uint32_t max_height);
// The payload bytes the event does not use are zero.
InputRequestBytes encode_input_request(const platform::InputEvent& event);

// A bound below 16 becomes 16, one above 8192 becomes 8192.
std::uint32_t clamp_capture_bound(std::uint32_t bound);

// The event of an input request's kind and payload; none for a kind above 3.
std::optional<platform::InputEvent> decode_input_payload(std::uint8_t kind, InputPayload payload);

struct NeedMoreBytes {
  friend bool operator==(const NeedMoreBytes&, const NeedMoreBytes&) = default;
};
struct EndConnection {
  friend bool operator==(const EndConnection&, const EndConnection&) = default;
};
struct CaptureRequest {
  std::uint32_t max_width = 0;  // clamped already
  std::uint32_t max_height = 0;
  friend bool operator==(const CaptureRequest&, const CaptureRequest&) = default;
};
struct InputRequest {
  std::optional<platform::InputEvent> event;  // none: an unknown kind, read whole and ignored
  friend bool operator==(const InputRequest&, const InputRequest&) = default;
};
using AgentRequest = std::variant<NeedMoreBytes, EndConnection, CaptureRequest, InputRequest>;

struct ParsedRequest {
  AgentRequest request;
  std::size_t consumed = 0;  // bytes the request took from the front
};

// The first request in the bytes a client has sent so far.
ParsedRequest parse_agent_request(std::span<const std::uint8_t> received);

// [0], or [1][width][height][RGB bytes] in one piece. A frame whose bytes do not match its
// size answers as no picture.
std::vector<std::uint8_t> encode_capture_reply(const std::optional<platform::RgbFrame>& frame);

struct FrameSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// The width and height after a reply's first byte 1; none unless each is 1 to 8192.
std::optional<FrameSize> parse_frame_size(std::span<const std::uint8_t, 8> bytes);

}  // namespace tavro::helper
