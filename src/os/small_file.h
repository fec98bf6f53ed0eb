#pragma once
// Reading a small file where someone else may have put anything: a file of another user that
// root reads in their place, a record of the system folder, a process's environment.
#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace tavro::os {

struct SmallFile {
  std::string content;
  uid_t owner = 0;
  mode_t mode = 0;  // permission bits
};

struct SmallFileRefusal {
  bool missing = false;  // nothing is at the path
  std::string reason;    // names the path: "… is a link"
};

// Reads the whole file, at most max_bytes of it. A link at the path is never followed, a FIFO
// never waited on, anything but a regular file is refused, and so is a file that holds more
// than max_bytes: it is never cut.
std::expected<SmallFile, SmallFileRefusal> read_small_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace tavro::os
