#pragma once
// The JPEG the screen sender made before it encoded row by row: one TurboJPEG compress of RGB
// pixels into 4:2:0 at the given quality, with no flags but the caller's buffer. The encoder
// must still make these bytes.
#include <turbojpeg.h>

#include <memory>
#include <optional>

#include "crypto/bytes.h"
#include "platform/rgb_frame.h"

namespace tavro::test {

inline std::optional<crypto::Bytes> turbojpeg_reference(const platform::RgbFrame& frame, int quality) {
  if (frame.width == 0 || frame.height == 0 || frame.rgb.size() != frame.width * frame.height * 3) return std::nullopt;
  std::unique_ptr<void, decltype(&tjDestroy)> compressor(tjInitCompress(), tjDestroy);
  auto width = static_cast<int>(frame.width);
  auto height = static_cast<int>(frame.height);
  unsigned long size = tjBufSize(width, height, TJSAMP_420);
  std::unique_ptr<unsigned char, decltype(&tjFree)> buffer(tjAlloc(static_cast<int>(size)), tjFree);
  unsigned char* jpeg = buffer.get();
  if (tjCompress2(compressor.get(), frame.rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, quality,
                  TJFLAG_NOREALLOC) != 0) {
    return std::nullopt;
  }
  return crypto::Bytes(jpeg, jpeg + size);
}

}  // namespace tavro::test
