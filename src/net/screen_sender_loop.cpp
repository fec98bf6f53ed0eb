#include "net/screen_sender_loop.h"

#include <limits>
#include <thread>

#include "net/constants.h"
#include "net/desktop_access.h"
#include "net/inner_messages.h"
#include "net/jpeg_codec.h"
#include "net/picture_hash.h"
#include "net/screen_chunks.h"

namespace tavro::net {
namespace {

void run_cycle(ScreenSendRule& rule, platform::RgbFrame& picture, const ScreenSenderIo& io) {
  PictureHashing hashing;
  auto rows_done = [&](std::size_t rows) { hashing.advance(picture.rgb, rows * picture.width * 3); };
  if (!io.capture(kScreenMaxWidthPixels, kScreenMaxHeightPixels, picture, rows_done)) return;
  std::uint64_t hash = hashing.finish(picture.rgb);
  if (!rule.picture_due(hash, io.now())) return;
  rule.sending(io.now());
  std::optional<crypto::Bytes> jpeg = encode_jpeg(picture, kScreenJpegQuality);
  if (!jpeg || !send_picture(rule.frame(), *jpeg, io)) {
    rule.encode_failed(hash);
    return;
  }
  rule.sent(hash);
}

}  // namespace

ScreenSenderIo desktop_screen_sender_io(std::function<void(crypto::ByteView)> send) {
  return {
      .capture = [](std::uint32_t max_width, std::uint32_t max_height, platform::RgbFrame& picture,
                    const platform::RowsDone& rows_done) {
        return capture_screen_any_into(picture, max_width, max_height, rows_done);
      },
      .send = std::move(send),
      .now = [] { return ScreenSendRule::Clock::now(); },
      .sleep = [](std::chrono::nanoseconds duration) { std::this_thread::sleep_for(duration); },
  };
}

bool send_picture(std::uint32_t frame, crypto::ByteView jpeg, const ScreenSenderIo& io) {
  std::vector<ChunkSlice> slices = plan_screen_chunks(jpeg.size());
  if (slices.size() > std::numeric_limits<std::uint16_t>::max()) return false;
  auto count = static_cast<std::uint16_t>(slices.size());
  for (std::size_t index = 0; index < slices.size(); ++index) {
    const ChunkSlice& slice = slices[index];
    io.send(build_screen_chunk(frame, static_cast<std::uint16_t>(index), count,
                               jpeg.subspan(slice.offset, slice.length)));
    if (slice.pause_after) io.sleep(kChunkBurstPause);
  }
  return true;
}

void run_screen_sender(const std::atomic<bool>& stop, const ScreenSenderIo& io) {
  ScreenSendRule rule(io.now());
  platform::RgbFrame picture;
  while (!stop.load()) {
    auto cycle_start = io.now();
    run_cycle(rule, picture, io);
    auto spent = io.now() - cycle_start;
    if (spent < kScreenCycle) io.sleep(kScreenCycle - spent);
  }
}

}  // namespace tavro::net
