#pragma once
// JPEG for the screen stream: 8-bit RGB in, RGBA out, with the receiving side's bounds.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "crypto/bytes.h"
#include "net/remote_frame.h"
#include "platform/rgb_frame.h"
#include "platform/ycc_frame.h"

namespace tavro::net {

// Baseline JPEG with 4:2:0 chroma at the given quality; none when the encoder refuses.
std::optional<crypto::Bytes> encode_jpeg(const platform::RgbFrame& frame, int quality);
std::optional<crypto::Bytes> encode_jpeg(const platform::YccFrame& frame, int quality);

// The same JPEG made while the picture is still being made: rows are encoded as they become
// final, so encoding overlaps the capture. One picture at a time; the libjpeg state and the
// output buffer are kept for the next one.
class JpegRowEncoder {
 public:
  JpegRowEncoder();
  ~JpegRowEncoder();
  JpegRowEncoder(const JpegRowEncoder&) = delete;
  JpegRowEncoder& operator=(const JpegRowEncoder&) = delete;

  // Begins the picture of `frame`, whose size is set (its rows come later). When the encoder
  // refuses it, the picture has failed: finish() gives none. A picture comes as RGB rows or as
  // ready planes (the same JPEG for the same picture); add_rows and finish take the same kind.
  void start(const platform::RgbFrame& frame, int quality);
  void start(const platform::YccFrame& frame, int quality);
  // Encodes the rows of `frame` above row `rows` not encoded yet (planes: whole 16-row bands).
  void add_rows(const platform::RgbFrame& frame, std::size_t rows);
  void add_rows(const platform::YccFrame& frame, std::size_t rows);
  // Encodes the rest of `frame` and ends the picture: its JPEG, valid until the next start, or
  // none when it failed.
  std::optional<crypto::ByteView> finish(const platform::RgbFrame& frame);
  std::optional<crypto::ByteView> finish(const platform::YccFrame& frame);
  // Drops the picture begun, if any.
  void abort();
  // No picture begun (a failed one counts as begun until finish or abort).
  bool idle() const;

 private:
  template <class Picture>
  void start_picture(const Picture& frame, int quality);
  template <class Picture>
  void add_picture_rows(const Picture& frame, std::size_t rows);
  template <class Picture>
  std::optional<crypto::ByteView> finish_picture(const Picture& frame);

  struct Job;
  std::unique_ptr<Job> job_;
};

// The picture as opaque RGBA; none when the bytes are not a JPEG this decoder reads, a side is
// 0 or above 2048 pixels, it has more than 4 scans, or decoding would take more than 512 MiB.
// The size is checked from the header, before any picture memory is taken. The picture is
// written into `reuse` (an earlier picture's bytes: every byte is overwritten, none cleared
// first, so a buffer of the same size costs nothing).
std::optional<RemoteFrame> decode_jpeg_rgba(crypto::ByteView jpeg, std::vector<std::uint8_t> reuse = {});

}  // namespace tavro::net
