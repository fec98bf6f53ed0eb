// Screen chunks through two session states on the in-memory network: what the controlled
// side's sender sends becomes the controlling side's published frame.
#include <gtest/gtest.h>

#include "net/jpeg_codec.h"
#include "net/screen_sender_loop.h"
#include "net/session_harness.h"

namespace tavro::net {
namespace {

using namespace std::chrono_literals;

struct ScreenSession : test::TwoPeers {
  void SetUp() override {
    a.connect_to(b, b.password());
    ASSERT_TRUE(test::run_until(
        both, clock,
        [&] { return a.status().is<SessionStatus::Controlling>() && b.status().is<SessionStatus::Controlled>(); },
        10s));
  }

  // Sends one picture's chunks from the given side as its screen sender would.
  static void send_from(test::TestPeer& side, std::uint32_t frame, crypto::ByteView jpeg) {
    ScreenSenderIo io;
    io.send = [&](std::span<const crypto::ByteView> messages) {
      send_transport_batch(*side.session()->sender, messages);
    };
    io.sleep = [](std::chrono::nanoseconds) {};
    ASSERT_TRUE(send_picture(frame, jpeg, io));
  }
};

platform::RgbFrame picture(std::uint8_t value) {
  return {.rgb = std::vector<std::uint8_t>(640 * 360 * 3, value), .width = 640, .height = 360};
}

TEST_F(ScreenSession, CompletePicturesArePublishedWithTheirSequence) {
  int repaints = a.repaints;
  send_from(b, 1, *encode_jpeg(picture(200), 60));
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.shared_state().frame_seq == 1; }, 5s));
  SessionState seen = a.shared_state();
  ASSERT_TRUE(seen.frame);
  EXPECT_EQ(seen.frame->width, 640u);
  EXPECT_EQ(seen.frame->height, 360u);
  EXPECT_NEAR(seen.frame->rgba[0], 200, 2);
  EXPECT_EQ(seen.frame->rgba[3], 255);
  EXPECT_GT(a.repaints, repaints);

  send_from(b, 2, *encode_jpeg(picture(20), 60));
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.shared_state().frame_seq == 2; }, 5s));
  EXPECT_NEAR(a.shared_state().frame->rgba[0], 20, 2);
  EXPECT_EQ(a.session()->last_frame, 2u);
}

TEST_F(ScreenSession, PictureThatDoesNotDecodeLeavesTheFrame) {
  send_from(b, 1, *encode_jpeg(picture(90), 60));
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.shared_state().frame_seq == 1; }, 5s));
  crypto::Bytes garbage(5000, 0x42);
  send_from(b, 2, garbage);
  ASSERT_TRUE(test::run_until(
      both, clock, [&] { return a.session()->last_frame == 2; }, 5s));
  EXPECT_EQ(a.shared_state().frame_seq, 1u);
  EXPECT_NEAR(a.shared_state().frame->rgba[0], 90, 2);
}

TEST_F(ScreenSession, ChunksToTheControlledSideAreIgnored) {
  send_from(a, 1, *encode_jpeg(picture(90), 60));
  test::run_for(both, clock, 1s);
  EXPECT_FALSE(b.shared_state().frame);
  EXPECT_EQ(b.shared_state().frame_seq, 0u);
  EXPECT_TRUE(b.session()->pending_frames.empty());
}

}  // namespace
}  // namespace tavro::net
