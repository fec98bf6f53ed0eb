#include "net/screen_picture.h"

namespace tavro::net {

std::size_t picture_width(const ScreenPicture& picture) {
  return std::visit([](const auto& frame) { return frame.width; }, picture);
}

std::size_t picture_height(const ScreenPicture& picture) {
  return std::visit([](const auto& frame) { return frame.height; }, picture);
}

void hash_rows(PictureHashing& hashing, const ScreenPicture& picture, std::size_t rows) {
  std::size_t ready = rows * picture_width(picture) * 3;
  if (const auto* ycc = std::get_if<platform::YccFrame>(&picture)) {
    hashing.advance_sampled(ycc->rgb_samples, ycc->width * ycc->height * 3, ready);
  } else {
    hashing.advance(std::get<platform::RgbFrame>(picture).rgb, ready);
  }
}

std::uint64_t finish_hash(PictureHashing& hashing, const ScreenPicture& picture) {
  hash_rows(hashing, picture, picture_height(picture));
  return hashing.so_far();
}

}  // namespace tavro::net
