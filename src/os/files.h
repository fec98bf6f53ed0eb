#pragma once
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "crypto/bytes.h"
#include "os/invoking_user.h"

namespace tavro::os {

// Reads a whole file.
std::expected<crypto::Bytes, std::error_code> read_whole_file(const std::filesystem::path& path);

// Replaces path's content as a whole: a new file beside it (created with mode, never
// through a link, given to owner), synced, then renamed over the old one.
std::expected<void, std::error_code> write_file_replacing(const std::filesystem::path& path, crypto::ByteView content,
                                                          mode_t mode = 0600, const FileOwner& owner = process_owner());

// Creates the folder and missing parents; the ones it creates get mode 0700 and are given
// to owner.
std::expected<void, std::error_code> create_private_directories(const std::filesystem::path& path,
                                                                const FileOwner& owner = process_owner());

// Gives a file or folder made for another user to them through its open descriptor (so a
// name swapped in meanwhile is never given away); nothing to do for the process's own user.
bool give_to(int fd, const FileOwner& owner);

// A new name beside path that no other writer picks: path + "." + tag + "-" + random hex.
std::filesystem::path unique_sibling(const std::filesystem::path& path, std::string_view tag);

// Opens a file in a folder others can write to (the temporary folder): the last path
// component is never followed as a link, a new file is created 0600.
int open_in_shared_folder(const std::filesystem::path& path, int flags);

// Creates a new file there (0600, never through a link, never over an existing file) with
// the content.
std::expected<void, std::error_code> write_new_file_in_shared_folder(const std::filesystem::path& path,
                                                                     crypto::ByteView content);

}  // namespace tavro::os
