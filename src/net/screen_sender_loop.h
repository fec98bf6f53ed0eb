#pragma once
// The controlled side's screen sender: at most ten cycles a second it captures the screen,
// skips a picture that has not changed (unless a second has passed), encodes it and sends it
// as ScreenChunk messages through the session.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "crypto/bytes.h"
#include "net/screen_send_rule.h"
#include "platform/rgb_frame.h"
#include "platform/screen_capture.h"

namespace tavro::net {

// What the sender needs from around it; tests give their own clock and screen.
struct ScreenSenderIo {
  // A picture no larger than the bounds into `picture`, whose buffer the loop keeps from cycle
  // to cycle, or false to skip the cycle (capture_screen_any). It may report rows as it makes
  // them, so the picture is hashed while they are fresh.
  std::function<bool(std::uint32_t max_width, std::uint32_t max_height, platform::RgbFrame& picture,
                     const platform::RowsDone& rows_done)>
      capture;
  // Sends one inner message through the session's transport (send_transport).
  std::function<void(crypto::ByteView inner_message)> send;
  std::function<ScreenSendRule::Clock::time_point()> now;
  std::function<void(std::chrono::nanoseconds)> sleep;
};

// The desktop's capture, the steady clock and real sleeps around the given send.
ScreenSenderIo desktop_screen_sender_io(std::function<void(crypto::ByteView)> send);

// Runs cycles until stop is set; the flag is read once a cycle, before the capture.
void run_screen_sender(const std::atomic<bool>& stop, const ScreenSenderIo& io);

// Sends one encoded picture as the chunks of the given frame number; false (nothing sent)
// when it needs more chunks than the 16-bit count holds.
bool send_picture(std::uint32_t frame, crypto::ByteView jpeg, const ScreenSenderIo& io);

}  // namespace tavro::net
