// The screen stream from a real X server (run by run_under_xvfb.sh on a 1920x1080 screen): the
// picture on the screen goes through capture, the sender loop, reassembly and decoding, and
// arrives as a 1600x900 picture close to what the screen shows.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <optional>
#include <variant>

#include "net/desktop_access.h"
#include "net/frame_reassembly.h"
#include "net/jpeg_codec.h"
#include "net/picture_hash.h"
#include "net/screen_sender_loop.h"
#include "net/turbojpeg_reference.h"
#include "platform/downscale.h"
#include "support/desktop_picture.h"
#include "support/x11_root_picture.h"

namespace tavro::net {
namespace {

// The X server's screen, and desktop pictures shown on it.
struct X11Streaming : ::testing::Test {
  void SetUp() override {
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
  }

  // Shows desktop picture `seed` on the whole 1920x1080 screen; the 1600x900 RGB picture the
  // sender scales it to, or none when it could not be shown.
  std::optional<platform::RgbFrame> show_desktop(unsigned seed) {
    auto picture = test::desktop_picture_bgrx(1920, 1080, seed);
    if (!test::show_on_root(display, picture, 1920, 1080)) return std::nullopt;
    return platform::downscale_bgra_to_rgb(picture, 1920, 1080, 1600, 900);
  }

  Display* display = nullptr;
};

TEST_F(X11Streaming, ScreenArrivesAsDecodedFrames) {
  auto expected = show_desktop(4);
  ASSERT_TRUE(expected);

  std::atomic<bool> stop{false};
  PendingFrames pending;
  std::uint32_t last_frame = 0;
  std::optional<RemoteFrame> latest;
  std::uint32_t latest_number = 0;
  ScreenSenderIo io = desktop_screen_sender_io([&](std::span<const crypto::ByteView> messages) {
    for (crypto::ByteView message : messages) {
      auto chunk = parse_screen_chunk(message);
      ASSERT_TRUE(chunk);
      if (auto jpeg = reassemble_screen_chunk(pending, last_frame, *chunk)) {
        latest = decode_jpeg_rgba(*jpeg);
        latest_number = chunk->frame;
        // A changed screen makes the next frame at once.
        if (chunk->frame == 1) {
          expected = show_desktop(5);
        } else {
          stop = true;
        }
      }
    }
  });
  run_screen_sender(stop, io);

  EXPECT_EQ(latest_number, 2u);
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->width, 1600u);
  EXPECT_EQ(latest->height, 900u);
  std::vector<std::uint8_t> rgb;
  for (std::size_t i = 0; i < latest->rgba.size(); i += 4)
    rgb.insert(rgb.end(), &latest->rgba[i], &latest->rgba[i + 3]);
  ASSERT_TRUE(expected);
  double quality = test::psnr(rgb, expected->rgb);
  RecordProperty("psnr_db", std::to_string(quality));
  EXPECT_GT(quality, 30.0);
}

// The sender takes the screen straight into JPEG's planes and hashes it while the capture makes
// it, band by band: the hash of the RGB picture, the planes libjpeg makes of it, its JPEG.
TEST_F(X11Streaming, PlanesTakenWhileCapturingAreThoseOfThePicture) {
  auto rgb = show_desktop(6);
  ASSERT_TRUE(rgb);
  ScreenPicture frame;
  PictureHashing hashing;
  std::vector<std::size_t> reported;
  ASSERT_TRUE(capture_screen_any_into(frame, 1600, 900, [&](std::size_t rows) {
    reported.push_back(rows);
    hash_rows(hashing, frame, rows);
  }));
  ASSERT_FALSE(reported.empty());
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  EXPECT_EQ(reported.back(), 900u);
  EXPECT_EQ(finish_hash(hashing, frame), picture_hash(rgb->rgb));
  const auto* planes = std::get_if<platform::YccFrame>(&frame);
  ASSERT_NE(planes, nullptr);
  platform::YccFrame expected = platform::ycc_from_rgb(*rgb);
  EXPECT_EQ(planes->luma, expected.luma);
  EXPECT_EQ(planes->blue_diff, expected.blue_diff);
  EXPECT_EQ(planes->red_diff, expected.red_diff);
  EXPECT_EQ(encode_jpeg(*planes, 60), test::turbojpeg_reference(*rgb, 60));
}

}  // namespace
}  // namespace tavro::net
