#pragma once
#include <sys/types.h>

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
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

// Removes the new files that writes of path by write_file_replacing left when they were cut
// short (see remove_unique_siblings). The caller makes sure that no such write is still going
// on, or gives min_age: a file changed since then is left.
void remove_unfinished_replacements(const std::filesystem::path& path,
                                    std::optional<std::chrono::seconds> min_age = std::nullopt);

// Creates the folder and missing parents; the ones it creates get mode 0700 and are given
// to owner.
std::expected<void, std::error_code> create_private_directories(const std::filesystem::path& path,
                                                                const FileOwner& owner = process_owner());

// Gives a file or folder made for another user to them through its open descriptor (so a
// name swapped in meanwhile is never given away); nothing to do for the process's own user.
bool give_to(int fd, const FileOwner& owner);

// A new name beside path that no other writer picks: path + "." + tag + "-" + random hex.
std::filesystem::path unique_sibling(const std::filesystem::path& path, std::string_view tag);

// Whether name is one that unique_sibling gives for a path with that file name and the tag.
bool is_unique_sibling_name(std::string_view name, std::string_view file_name, std::string_view tag);

// Removes the regular files beside path with names that unique_sibling(path, tag) gives.
// Anything else of such a name (a link, a folder) is left alone and never followed; with
// min_age, so is a file changed less than that long ago. Failures are ignored.
void remove_unique_siblings(const std::filesystem::path& path, std::string_view tag,
                            std::optional<std::chrono::seconds> min_age = std::nullopt);

// Opens a file in a folder others can write to (the temporary folder): the last path
// component is never followed as a link, a new file is created 0600.
int open_in_shared_folder(const std::filesystem::path& path, int flags);

// Creates a new file there (0600, never through a link, never over an existing file) with
// the content.
std::expected<void, std::error_code> write_new_file_in_shared_folder(const std::filesystem::path& path,
                                                                     crypto::ByteView content);

}  // namespace tavro::os
