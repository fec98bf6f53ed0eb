#include "helper/agent_protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavro::helper {
namespace {

using platform::InputEvent;
using Bytes = std::vector<std::uint8_t>;

Bytes capture_request(std::uint32_t width, std::uint32_t height) {
  auto bytes = encode_capture_request(width, height);
  return Bytes(bytes.begin(), bytes.end());
}

TEST(AgentRequests, CaptureBoundsAreClampedTo16And8192) {
  struct Case {
    std::uint32_t width, height, served_width, served_height;
  } cases[] = {
      {0, 100000, 16, 8192},    {1600, 900, 1600, 900},    {15, 16, 16, 16},
      {8192, 8193, 8192, 8192}, {0xFFFFFFFF, 1, 8192, 16},
  };
  for (const auto& c : cases) {
    ParsedRequest parsed = parse_agent_request(capture_request(c.width, c.height));
    EXPECT_EQ(parsed.consumed, kCaptureRequestBytes);
    EXPECT_EQ(std::get<CaptureRequest>(parsed.request), (CaptureRequest{c.served_width, c.served_height}))
        << c.width << "x" << c.height;
  }
  EXPECT_EQ(capture_request(0x04030201, 0x08070605), (Bytes{1, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(AgentRequests, InputPayloadsByKind) {
  struct Case {
    InputEvent event;
    Bytes bytes;
  } cases[] = {
      {{InputEvent::Button{0, true}}, {2, 1, 0, 1, 0, 0, 0, 0, 0, 0}},
      {{InputEvent::Button{7, false}}, {2, 1, 7, 0, 0, 0, 0, 0, 0, 0}},
      {{InputEvent::Wheel{-120}}, {2, 2, 0x88, 0xFF, 0, 0, 0, 0, 0, 0}},
      {{InputEvent::Key{0x2E, true}}, {2, 3, 0x2E, 0, 1, 0, 0, 0, 0, 0}},
      {{InputEvent::Key{0xA5B4, false}}, {2, 3, 0xB4, 0xA5, 0, 0, 0, 0, 0, 0}},
      {{InputEvent::PointerMove{0.5f, -1.0f}}, {2, 0, 0, 0, 0, 0x3F, 0, 0, 0x80, 0xBF}},
  };
  for (const auto& c : cases) {
    auto encoded = encode_input_request(c.event);
    EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), c.bytes);
    ParsedRequest parsed = parse_agent_request(c.bytes);
    EXPECT_EQ(parsed.consumed, kInputRequestBytes);
    EXPECT_EQ(std::get<InputRequest>(parsed.request).event, c.event);
  }
}

TEST(AgentRequests, AnyNonZeroPressedByteIsPressedAndUnusedBytesAreIgnored) {
  Bytes button{2, 1, 1, 9, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(std::get<InputRequest>(parse_agent_request(button).request).event,
            (InputEvent{InputEvent::Button{1, true}}));
  Bytes key{2, 3, 0x41, 0, 0x80, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(std::get<InputRequest>(parse_agent_request(key).request).event, (InputEvent{InputEvent::Key{0x41, true}}));
  // A NaN pointer stays NaN: the injection bounds it.
  Bytes nan_move{2, 0, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0};
  auto move =
      std::get<InputEvent::PointerMove>(std::get<InputRequest>(parse_agent_request(nan_move).request).event->action);
  EXPECT_TRUE(std::isnan(move.x));
}

TEST(AgentRequests, UnknownKindsAreReadWholeTheStreamGoesOn) {
  Bytes stream{2, 7, 1, 2, 3, 4, 5, 6, 7, 8};
  Bytes next = capture_request(1600, 900);
  stream.insert(stream.end(), next.begin(), next.end());
  ParsedRequest first = parse_agent_request(stream);
  EXPECT_EQ(first.consumed, kInputRequestBytes);
  EXPECT_EQ(std::get<InputRequest>(first.request).event, std::nullopt);
  ParsedRequest second = parse_agent_request(std::span(stream).subspan(first.consumed));
  EXPECT_EQ(std::get<CaptureRequest>(second.request), (CaptureRequest{1600, 900}));
}

TEST(AgentRequests, PartsWaitForTheRestOtherTagsEndTheConnection) {
  Bytes capture = capture_request(16, 16);
  for (std::size_t length = 0; length < capture.size(); ++length) {
    EXPECT_TRUE(std::holds_alternative<NeedMoreBytes>(parse_agent_request(std::span(capture).first(length)).request));
  }
  Bytes input{2, 1, 0, 1, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::holds_alternative<NeedMoreBytes>(parse_agent_request(input).request));
  for (std::uint8_t tag : {0, 3, 255}) {
    Bytes other{tag, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::holds_alternative<EndConnection>(parse_agent_request(other).request)) << int(tag);
  }
}

TEST(CaptureReplies, FramesAndNoPicture) {
  platform::RgbFrame frame{.rgb = {1, 2, 3, 4, 5, 6}, .width = 2, .height = 1};
  EXPECT_EQ(encode_capture_reply(frame), (Bytes{1, 2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(encode_capture_reply(std::nullopt), Bytes{0});
  platform::RgbFrame short_of_bytes{.rgb = {1, 2, 3}, .width = 2, .height = 1};
  EXPECT_EQ(encode_capture_reply(short_of_bytes), Bytes{0});
}

TEST(CaptureReplies, TheClientAcceptsSidesFrom1To8192) {
  auto size = [](std::uint32_t width, std::uint32_t height) {
    std::array<std::uint8_t, 8> bytes{};
    for (int i = 0; i < 4; ++i) {
      bytes[i] = static_cast<std::uint8_t>(width >> (8 * i));
      bytes[4 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    }
    return parse_frame_size(bytes);
  };
  EXPECT_EQ(size(1600, 900), (FrameSize{1600, 900}));
  EXPECT_EQ(size(1, 8192), (FrameSize{1, 8192}));
  EXPECT_EQ(size(0, 100), std::nullopt);
  EXPECT_EQ(size(8193, 100), std::nullopt);
  EXPECT_EQ(size(100, 0), std::nullopt);
  EXPECT_EQ(size(100, 0xFFFFFFFF), std::nullopt);
}

}  // namespace
}  // namespace tavro::helper
