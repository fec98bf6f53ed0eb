#pragma once
#include <filesystem>
#include <optional>

#include "crypto/bytes.h"

namespace tavro::helper {

// BLAKE2s-256 of a file's whole content, read piece by piece; none when it cannot be read.
std::optional<crypto::Digest32> file_digest(const std::filesystem::path& path);

// The same over an open file, from its current position to its end.
std::optional<crypto::Digest32> descriptor_digest(int fd);

// The digest of the image this process runs, taken once and kept for the process's life.
std::optional<crypto::Digest32> own_exe_digest_once();

}  // namespace tavro::helper
