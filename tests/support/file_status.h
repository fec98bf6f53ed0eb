#pragma once
// What lstat says of a path; a path it cannot read fails the test and reads as all zeros.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace tavro::testing {

inline struct stat lstat_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

}  // namespace tavro::testing
