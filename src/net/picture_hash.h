#pragma once
// A cheap change test for captured pictures: FNV-1a over three bytes of every seventh
// 64-byte chunk, so an unchanged screen costs almost nothing before it is skipped.
#include <cstdint>
#include <span>

namespace tavro::net {

inline constexpr std::uint64_t kPictureHashBasis = 0xcbf29ce484222325;

std::uint64_t picture_hash(std::span<const std::uint8_t> rgb);

}  // namespace tavro::net
