#include "helper/agent_protocol.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_order.h"

namespace tavro::helper {
namespace {

struct PayloadWriter {
  std::span<std::uint8_t> payload;

  void operator()(const platform::InputEvent::PointerMove& move) const {
    write_le(payload, 0, std::bit_cast<std::uint32_t>(move.x));
    write_le(payload, 4, std::bit_cast<std::uint32_t>(move.y));
  }
  void operator()(const platform::InputEvent::Button& button) const {
    payload[0] = button.button;
    payload[1] = button.pressed ? 1 : 0;
  }
  void operator()(const platform::InputEvent::Wheel& wheel) const {
    write_le(payload, 0, static_cast<std::uint16_t>(wheel.delta));
  }
  void operator()(const platform::InputEvent::Key& key) const {
    write_le<std::uint16_t>(payload, 0, key.vk);
    payload[2] = key.pressed ? 1 : 0;
  }
};

}  // namespace

CaptureRequestBytes encode_capture_request(std::uint32_t max_width, std::uint32_t max_height) {
  CaptureRequestBytes bytes{};
  bytes[0] = kCaptureRequestTag;
  write_le(bytes, 1, max_width);
  write_le(bytes, 5, max_height);
  return bytes;
}

InputRequestBytes encode_input_request(const platform::InputEvent& event) {
  static constexpr std::uint8_t kKinds[] = {kInputKindPointerMove, kInputKindButton, kInputKindWheel, kInputKindKey};
  InputRequestBytes bytes{};
  bytes[0] = kInputRequestTag;
  bytes[1] = kKinds[event.action.index()];
  std::visit(PayloadWriter{std::span(bytes).subspan(2)}, event.action);
  return bytes;
}

std::uint32_t clamp_capture_bound(std::uint32_t bound) { return std::clamp(bound, kCaptureBoundMin, kCaptureBoundMax); }

std::optional<platform::InputEvent> decode_input_payload(std::uint8_t kind, InputPayload payload) {
  using platform::InputEvent;
  auto u32 = [&](std::size_t at) { return read_le<std::uint32_t>(payload, at); };
  auto u16 = [&](std::size_t at) { return read_le<std::uint16_t>(payload, at); };
  switch (kind) {
    case kInputKindPointerMove:
      return InputEvent{InputEvent::PointerMove{std::bit_cast<float>(u32(0)), std::bit_cast<float>(u32(4))}};
    case kInputKindButton: return InputEvent{InputEvent::Button{payload[0], payload[1] != 0}};
    case kInputKindWheel: return InputEvent{InputEvent::Wheel{static_cast<std::int16_t>(u16(0))}};
    case kInputKindKey: return InputEvent{InputEvent::Key{u16(0), payload[2] != 0}};
    default: return std::nullopt;
  }
}

ParsedRequest parse_agent_request(std::span<const std::uint8_t> received) {
  if (received.empty()) return {NeedMoreBytes{}, 0};
  switch (received[0]) {
    case kCaptureRequestTag:
      if (received.size() < kCaptureRequestBytes) return {NeedMoreBytes{}, 0};
      return {CaptureRequest{clamp_capture_bound(read_le<std::uint32_t>(received, 1)),
                             clamp_capture_bound(read_le<std::uint32_t>(received, 5))},
              kCaptureRequestBytes};
    case kInputRequestTag:
      if (received.size() < kInputRequestBytes) return {NeedMoreBytes{}, 0};
      return {InputRequest{decode_input_payload(received[1], InputPayload(received.subspan(2, kInputPayloadBytes)))},
              kInputRequestBytes};
    default: return {EndConnection{}, 0};
  }
}

std::vector<std::uint8_t> encode_capture_reply(const std::optional<platform::RgbFrame>& frame) {
  bool usable = frame && frame->width >= 1 && frame->height >= 1 && frame->width <= kCaptureReplySideMax &&
                frame->height <= kCaptureReplySideMax && frame->rgb.size() == frame->width * frame->height * 3;
  if (!usable) return {kCaptureReplyNoFrame};
  std::vector<std::uint8_t> reply(kCaptureReplyHeaderBytes + frame->rgb.size());
  reply[0] = kCaptureReplyFrame;
  write_le(reply, 1, static_cast<std::uint32_t>(frame->width));
  write_le(reply, 5, static_cast<std::uint32_t>(frame->height));
  std::memcpy(reply.data() + kCaptureReplyHeaderBytes, frame->rgb.data(), frame->rgb.size());
  return reply;
}

std::optional<FrameSize> parse_frame_size(std::span<const std::uint8_t, 8> bytes) {
  FrameSize size{read_le<std::uint32_t>(bytes, 0), read_le<std::uint32_t>(bytes, 4)};
  auto valid = [](std::uint32_t side) { return side >= 1 && side <= kCaptureReplySideMax; };
  if (!valid(size.width) || !valid(size.height)) return std::nullopt;
  return size;
}

}  // namespace tavro::helper
