#pragma once
// The controlled side's screen sender: at most ten cycles a second it captures the screen,
// encodes a changed picture and sends it at once as ScreenChunk messages through the session;
// once the picture has stayed a few cycles, each cycle sends a share of a copy of it (same
// frame, same bytes).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "crypto/bytes.h"
#include "net/encode_ahead.h"
#include "net/jpeg_codec.h"
#include "net/screen_chunks.h"
#include "net/screen_picture.h"
#include "net/screen_send_rule.h"
#include "platform/rgb_frame.h"
#include "platform/screen_capture.h"

namespace tavro::net {

// What the sender needs from around it; tests give their own clock and screen.
struct ScreenSenderIo {
  // A picture no larger than the bounds into `picture`, whose buffer the loop keeps from cycle
  // to cycle, or false to skip the cycle (capture_screen_any). It may report rows as it makes
  // them, so the picture is hashed while they are fresh.
  std::function<bool(std::uint32_t max_width, std::uint32_t max_height, ScreenPicture& picture,
                     const platform::RowsDone& rows_done)>
      capture;
  // Sends inner messages through the session's transport together (send_transport_batch).
  std::function<void(std::span<const crypto::ByteView> inner_messages)> send;
  std::function<ScreenSendRule::Clock::time_point()> now;
  std::function<void(std::chrono::nanoseconds)> sleep;
};

// A cycle's picture work: the capture, the unchanged-picture test and the JPEG, which is made
// while the picture is captured once the picture looks like going out. Buffers and encoder are
// kept from cycle to cycle.
class ScreenPictures {
 public:
  explicit ScreenPictures(ScreenSendRule::Clock::time_point started) : rule_(started) {}

  struct Outgoing {
    std::uint64_t hash;
    std::optional<crypto::ByteView> jpeg;  // none: encoding failed; else valid until the next call
  };
  // Captures a picture and, when it goes out as a new frame, notes the time of the send and
  // encodes it; none when the capture failed or the picture is not new.
  std::optional<Outgoing> next(const ScreenSenderIo& io);
  // The last next() captured the picture that went out last: its copy goes on.
  bool still() const { return still_; }

  ScreenSendRule& rule() { return rule_; }
  // Pictures whose encoding began, finished or dropped; an unchanged screen adds none.
  std::uint64_t encodes_begun() const { return encodes_begun_; }

 private:
  void encode_rows(std::size_t rows);

  ScreenSendRule rule_;
  bool still_ = false;
  ScreenPicture picture_;
  EncodeAhead ahead_;
  JpegRowEncoder encoder_;
  std::uint64_t encodes_begun_ = 0;
};

// The desktop's capture, the steady clock and real sleeps around the given send.
ScreenSenderIo desktop_screen_sender_io(std::function<void(std::span<const crypto::ByteView>)> send);

// Runs cycles until stop is set; the flag is read once a cycle, before the capture.
void run_screen_sender(const std::atomic<bool>& stop, const ScreenSenderIo& io);

// Sends one encoded picture as the chunks of the given frame number, those between two pauses
// together; false (nothing sent) when it needs more chunks than the 16-bit count holds.
bool send_picture(std::uint32_t frame, crypto::ByteView jpeg, const ScreenSenderIo& io);

// Sends the given slices of a picture as chunks of the frame, sleeping where a slice says.
void send_chunks(std::uint32_t frame, crypto::ByteView jpeg, std::span<const ChunkSlice> slices,
                 const ScreenSenderIo& io);

}  // namespace tavro::net
