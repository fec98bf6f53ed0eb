#include "net/screen_sender_loop.h"

#include <limits>
#include <thread>

#include "net/constants.h"
#include "net/desktop_access.h"
#include "net/inner_messages.h"
#include "net/picture_copies.h"
#include "net/picture_hash.h"

namespace tavro::net {
namespace {

// The picture that went out last, kept for its copies while it stays on the screen.
struct RepeatedPicture {
  std::uint32_t frame = 0;
  crypto::Bytes jpeg;
  PictureCopies copies;
};

void send_share(RepeatedPicture& repeated, const ScreenSenderIo& io) {
  std::span<const std::uint16_t> share = repeated.copies.next_share();
  if (share.empty()) return;
  send_chunks(repeated.frame, repeated.jpeg, plan_chunk_share(repeated.jpeg.size(), share), io);
}

// A new picture ends the copies of the one before, whether it goes out or not.
void run_cycle(ScreenPictures& pictures, RepeatedPicture& repeated, const ScreenSenderIo& io) {
  std::optional<ScreenPictures::Outgoing> outgoing = pictures.next(io);
  if (!outgoing) {
    if (pictures.still()) send_share(repeated, io);
    return;
  }
  ScreenSendRule& rule = pictures.rule();
  repeated.copies.end();
  if (!outgoing->jpeg || !send_picture(rule.frame(), *outgoing->jpeg, io)) {
    rule.encode_failed(outgoing->hash);
    return;
  }
  repeated.frame = rule.frame();
  repeated.jpeg.assign(outgoing->jpeg->begin(), outgoing->jpeg->end());
  repeated.copies.begin(screen_chunk_count(repeated.jpeg.size()));
  rule.sent(outgoing->hash);
}

}  // namespace

std::optional<ScreenPictures::Outgoing> ScreenPictures::next(const ScreenSenderIo& io) {
  PictureHashing hashing;
  still_ = false;
  ahead_.begin(rule_.due_whatever_shown(io.now()));
  auto rows_done = [&](std::size_t rows) {
    hash_rows(hashing, picture_, rows);
    if (ahead_.rows_hashed(rows, hashing.so_far())) encode_rows(rows);
  };
  if (!io.capture(kScreenMaxWidthPixels, kScreenMaxHeightPixels, picture_, rows_done)) {
    encoder_.abort();
    return std::nullopt;
  }
  ahead_.captured();
  std::uint64_t hash = finish_hash(hashing, picture_);
  if (!rule_.picture_due(hash, io.now())) {
    encoder_.abort();
    still_ = rule_.repeats(hash);
    return std::nullopt;
  }
  rule_.sending(io.now());
  encode_rows(0);  // begins the JPEG when no rows came ahead
  auto jpeg = std::visit([&](const auto& frame) { return encoder_.finish(frame); }, picture_);
  return Outgoing{.hash = hash, .jpeg = jpeg};
}

// Rows the picture had before its encoding began are encoded first, from the picture.
void ScreenPictures::encode_rows(std::size_t rows) {
  std::visit(
      [&](const auto& frame) {
        if (encoder_.idle()) {
          encoder_.start(frame, kScreenJpegQuality);
          ++encodes_begun_;
        }
        encoder_.add_rows(frame, rows);
      },
      picture_);
}

ScreenSenderIo desktop_screen_sender_io(std::function<void(std::span<const crypto::ByteView>)> send) {
  return {
      .capture =
          [](std::uint32_t max_width, std::uint32_t max_height, ScreenPicture& picture,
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
  send_chunks(frame, jpeg, slices, io);
  return true;
}

// Chunks go out a burst at a time: up to each pause, or the end of the slices.
void send_chunks(std::uint32_t frame, crypto::ByteView jpeg, std::span<const ChunkSlice> slices,
                 const ScreenSenderIo& io) {
  auto count = static_cast<std::uint16_t>(screen_chunk_count(jpeg.size()));
  std::vector<crypto::Bytes> burst;
  for (std::size_t index = 0; index < slices.size(); ++index) {
    const ChunkSlice& slice = slices[index];
    burst.push_back(build_screen_chunk(frame, static_cast<std::uint16_t>(slice.offset / kChunkBytes), count,
                                       jpeg.subspan(slice.offset, slice.length)));
    if (!slice.pause_after && index + 1 < slices.size()) continue;
    std::vector<crypto::ByteView> messages(burst.begin(), burst.end());
    io.send(messages);
    burst.clear();
    if (slice.pause_after) io.sleep(kChunkBurstPause);
  }
}

void run_screen_sender(const std::atomic<bool>& stop, const ScreenSenderIo& io) {
  ScreenPictures pictures(io.now());
  RepeatedPicture repeated;
  while (!stop.load()) {
    auto cycle_start = io.now();
    run_cycle(pictures, repeated, io);
    auto spent = io.now() - cycle_start;
    if (spent < kScreenCycle) io.sleep(kScreenCycle - spent);
  }
}

}  // namespace tavro::net
