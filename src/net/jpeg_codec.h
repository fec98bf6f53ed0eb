#pragma once
// JPEG for the screen stream: 8-bit RGB in, RGBA out, with the receiving side's bounds.
#include <optional>

#include "crypto/bytes.h"
#include "net/remote_frame.h"
#include "platform/rgb_frame.h"

namespace tavro::net {

// Baseline JPEG with 4:2:0 chroma at the given quality; none when the encoder refuses.
std::optional<crypto::Bytes> encode_jpeg(const platform::RgbFrame& frame, int quality);

// The picture as opaque RGBA; none when the bytes are not a JPEG this decoder reads, a side is
// 0 or above 2048 pixels, it has more than 4 scans, or decoding would take more than 512 MiB.
// The size is checked from the header, before any picture memory is taken.
std::optional<RemoteFrame> decode_jpeg_rgba(crypto::ByteView jpeg);

}  // namespace tavro::net
