#pragma once
// A captured screen as the sender takes it: RGB rows (the desktop agent's) or JPEG's planes
// made straight from the screen (the local capture's), hashed and encoded alike.
#include <cstddef>
#include <cstdint>
#include <variant>

#include "net/picture_hash.h"
#include "platform/rgb_frame.h"
#include "platform/ycc_frame.h"

namespace tavro::net {

using ScreenPicture = std::variant<platform::RgbFrame, platform::YccFrame>;

std::size_t picture_width(const ScreenPicture& picture);
std::size_t picture_height(const ScreenPicture& picture);

// Takes the picture's first `rows` rows into the hash (planes: through their RGB samples).
void hash_rows(PictureHashing& hashing, const ScreenPicture& picture, std::size_t rows);
// The picture_hash of the RGB picture.
std::uint64_t finish_hash(PictureHashing& hashing, const ScreenPicture& picture);

}  // namespace tavro::net
